// The text table loader and the toolkit's text state.
//
// The file is read twice: a counting pass sizes the index and the
// extended-memory block, and after both are obtained a storing pass copies
// every text into the block. So the heap never holds more than the index,
// whatever the texts' total length.
//
// The file is read with a small line reader of this unit. A line ends at
// CR LF, at a CR alone or at an LF alone, so a table edited on any system
// keeps its numbering; the byte 1Ah ends the file, as for every text file
// of the program.
#include "toolkit/TextTable.h"

#include <algorithm>
#include <cstring>

#include "platform/DosFiles.h"
#include "platform/Heap.h"

namespace toolkit {

namespace {

struct TextTableState {
    TextTable table;
    common::ShortText file_name{"Q8TXTCZ.DAT"};
    bool dialog_cancelled = false;
    bool dialogs_use_default_font = false;
};

TextTableState state;

constexpr uint8_t kEndOfFileByte = 0x1A;

// One open text file, read through a buffer; or bytes in memory, read
// through the same buffer, so that both take the same path.
struct LineReader {
    char name[256] = {};
    const uint8_t* bytes = nullptr;  // with from_bytes, size bytes
    size_t size = 0;
    size_t offset = 0;  // the next byte of bytes to go into the buffer
    bool from_bytes = false;
    uint16_t handle = 0;
    bool open = false;
    bool failed = false;        // a read reported an error
    bool source_ended = false;  // DOS gave no more bytes, or 1Ah was met
    bool skip_lf = false;       // the last line ended in CR: an LF next belongs to it
    uint16_t fill = 0;
    uint16_t pos = 0;
    uint8_t buffer[512] = {};
};

bool ReaderOpen(LineReader& reader) {
    reader.fill = reader.pos = 0;
    reader.failed = reader.source_ended = reader.skip_lf = false;
    if (reader.from_bytes) {
        reader.offset = 0;
        reader.open = true;
        return true;
    }
    reader.open = platform::DosOpen(reader.name, platform::DosOpenMode::Read, &reader.handle) ==
                  platform::kDosOk;
    return reader.open;
}

void ReaderClose(LineReader& reader) {
    if (reader.open && !reader.from_bytes) platform::DosClose(reader.handle);
    reader.open = false;
}

// Makes sure a byte is waiting; false at the end of the file or on an error.
bool ReaderFill(LineReader& reader) {
    if (reader.pos < reader.fill) return true;
    if (reader.source_ended || reader.failed) return false;
    uint16_t done = 0;
    if (reader.from_bytes) {
        done = uint16_t(std::min(sizeof reader.buffer, reader.size - reader.offset));
        if (done > 0) std::memcpy(reader.buffer, reader.bytes + reader.offset, done);
        reader.offset += done;
    } else if (platform::DosRead(reader.handle, reader.buffer, sizeof reader.buffer, &done) !=
               platform::kDosOk) {
        reader.failed = true;
        return false;
    }
    reader.pos = 0;
    reader.fill = done;
    if (done == 0) reader.source_ended = true;
    return done > 0;
}

// The next byte, or false at the end of the file (1Ah included) or on an error.
bool ReaderPeek(LineReader& reader, uint8_t* byte) {
    if (!ReaderFill(reader)) return false;
    if (reader.buffer[reader.pos] == kEndOfFileByte) {
        reader.source_ended = true;
        reader.fill = reader.pos;
        return false;
    }
    *byte = reader.buffer[reader.pos];
    return true;
}

// True when no further line can be read.
bool ReaderAtEnd(LineReader& reader) {
    uint8_t byte = 0;
    if (!ReaderPeek(reader, &byte)) return true;
    if (reader.skip_lf && byte == '\n') {
        ++reader.pos;
        reader.skip_lf = false;
        return !ReaderPeek(reader, &byte);
    }
    return false;
}

// Reads one line, keeping its first 255 characters and skipping the rest.
// At the end of the file the line is empty. False when the read failed.
bool ReadLine(LineReader& reader, common::ShortText& line) {
    line.Clear();
    uint8_t byte = 0;
    if (reader.skip_lf) {
        reader.skip_lf = false;
        if (ReaderPeek(reader, &byte) && byte == '\n') ++reader.pos;
    }
    while (ReaderPeek(reader, &byte)) {
        ++reader.pos;
        if (byte == '\r') {
            reader.skip_lf = true;
            break;
        }
        if (byte == '\n') break;
        if (line.length() < 255) line.Append(char(byte));
    }
    return !reader.failed;
}

// Drops the two semicolons of the first ";;" and everything after them.
void CutRemark(common::ShortText& line) {
    const std::string_view text = line.view();
    const size_t cut = text.find(";;");
    if (cut != std::string_view::npos) line.data[0] = uint8_t(cut);
}

bool ReadTextLine(LineReader& reader, common::ShortText& line) {
    if (!ReadLine(reader, line)) return false;
    CutRemark(line);
    return true;
}

// Leaves the reader on the line after the start marker.
bool SkipToStart(LineReader& reader, const common::ShortText& start_marker) {
    if (start_marker.empty()) return true;
    common::ShortText line;
    for (;;) {
        if (!ReadLine(reader, line)) return false;
        // A marker on the last line leaves nothing to load.
        if (ReaderAtEnd(reader)) return false;
        CutRemark(line);
        if (line == start_marker) return true;
    }
}

// What the counting pass found: the number of texts and their bytes with
// their length bytes.
struct TableSize {
    uint32_t line_count = 0;
    uint32_t byte_total = 0;
};

// Counting pass, from the line after the start marker. The count is kept
// wide and the pass stops as soon as the table is known to be too large, so
// no number of lines can wrap it into a small, wrong table. False when the
// file cannot be read to its end or its end marker.
bool CountTexts(LineReader& reader, const common::ShortText& end_marker, TableSize* size) {
    common::ShortText line;
    for (;;) {
        const bool read_ok = ReadTextLine(reader, line);
        if (!end_marker.empty() && line == end_marker) return true;
        if (!read_ok) return false;
        ++size->line_count;
        size->byte_total += line.length() + 1u;
        if (size->line_count > kTextTableMaxCount || ReaderAtEnd(reader)) return true;
    }
}

// The extended-memory block for the texts and the index on the heap; false,
// with nothing held, when either cannot be had.
bool AllocateTable(const TableSize& size, TextTable& table) {
    const uint32_t index_bytes = size.line_count * uint32_t(sizeof(TextIndexEntry));
    const uint32_t block_kb = size.byte_total / 1024 + 1;
    if (size.line_count < 1 || index_bytes > kTextIndexMaxBytes ||
        platform::HeapMaxAvail() < index_bytes) {
        return false;
    }
    const uint16_t largest_kb = storage::XmsLargestFree();
    if (largest_kb < block_kb || storage::XmsError() != 0) return false;
    storage::XmsAlloc(table.block, uint16_t(block_kb));
    if (storage::XmsError() != 0) {
        table.block = 0;
        return false;
    }
    table.index = static_cast<TextIndexEntry*>(platform::HeapAlloc(index_bytes));
    if (table.index == nullptr) {
        // The heap was tested just before, so this does not happen; should it,
        // the block must not outlive a table that cannot reach it.
        storage::XmsFree(table.block);
        table.block = 0;
        return false;
    }
    std::memset(table.index, 0, index_bytes);
    table.count = uint16_t(size.line_count);
    return true;
}

// Storing pass, from the line after the start marker: each text into the
// block, its place into the index.
void StoreTexts(LineReader& reader, TextTable& table) {
    common::ShortText line;
    uint32_t position = 0;
    for (uint16_t i = 1; i <= table.count; ++i) {
        if (!ReadTextLine(reader, line)) break;
        const uint16_t stored_bytes = uint16_t(line.length() + 1);
        TextIndexEntry& entry = table.index[i - 1];
        entry.position = position;
        entry.size = uint8_t(std::min<uint16_t>(stored_bytes, kTextEntryMaxSize));
        storage::XmsStore(table.block, position, line.data, stored_bytes);
        if (storage::XmsError() != 0) {
            // The block may hold part of this text or nothing: it must read
            // as empty, like every text after it.
            entry.size = 0;
            break;
        }
        position += stored_bytes;
    }
}

void LoadFrom(LineReader& reader, const common::ShortText& start_marker,
              const common::ShortText& end_marker, TextTable& table) {
    table.count = 0;
    table.index = nullptr;
    table.block = 0;

    if (!ReaderOpen(reader)) return;
    TableSize size;
    const bool counted = !ReaderAtEnd(reader) && SkipToStart(reader, start_marker) &&
                         CountTexts(reader, end_marker, &size);
    if (!counted || !AllocateTable(size, table)) {
        ReaderClose(reader);
        return;
    }
    // The texts are stored from the start of the file again.
    ReaderClose(reader);
    if (ReaderOpen(reader) && SkipToStart(reader, start_marker)) StoreTexts(reader, table);
    ReaderClose(reader);
}

}  // namespace

void LoadTextTable(const common::ShortText& file_name, const common::ShortText& start_marker,
                   const common::ShortText& end_marker, TextTable& table) {
    LineReader reader;
    std::memcpy(reader.name, file_name.chars(), file_name.length());
    LoadFrom(reader, start_marker, end_marker, table);
}

void LoadTextTableBytes(const uint8_t* bytes, size_t size, const common::ShortText& start_marker,
                        const common::ShortText& end_marker, TextTable& table) {
    LineReader reader;
    reader.from_bytes = true;
    reader.bytes = bytes;
    reader.size = size;
    LoadFrom(reader, start_marker, end_marker, table);
}

void GetText(common::ShortText& result, uint16_t n, const TextTable& table) {
    result.Clear();
    if (n == 0 || n > table.count || table.index == nullptr) return;
    const TextIndexEntry entry = table.index[n - 1];
    if (entry.size == 0) return;
    // The largest size stands for a text of 254 or of 255 characters; the
    // length byte tells which.
    const uint16_t fetch_bytes = entry.size == kTextEntryMaxSize ? 256 : entry.size;
    uint8_t buffer[256] = {};
    storage::XmsFetch(buffer, table.block, entry.position, fetch_bytes);
    // A failed transfer, or a block that does not hold what the index says,
    // gives the empty text rather than stray bytes.
    if (storage::XmsError() != 0) return;
    const uint16_t length = buffer[0];
    const bool fits = entry.size == kTextEntryMaxSize ? length >= kTextEntryMaxSize - 1
                                                      : length == entry.size - 1;
    if (!fits) return;
    std::memcpy(result.data, buffer, length + 1u);
}

void FreeTextTable(TextTable& table) {
    if (table.block != 0) {
        storage::XmsFree(table.block);
        table.block = 0;
    }
    if (table.count != 0 && table.index != nullptr) {
        platform::HeapFree(table.index, size_t(table.count) * sizeof(TextIndexEntry));
        table.index = nullptr;
        table.count = 0;
    }
}

TextTable& ToolkitTexts() { return state.table; }
common::ShortText& TextTableFileName() { return state.file_name; }
bool& DialogCancelled() { return state.dialog_cancelled; }
bool& DialogsUseDefaultFont() { return state.dialogs_use_default_font; }

void TextTableInit() { state = TextTableState{}; }

common::ShortText GetText(uint16_t n) {
    common::ShortText result;
    GetText(result, n, state.table);
    return result;
}

}  // namespace toolkit
