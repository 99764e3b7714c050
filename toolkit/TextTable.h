// The toolkit's table of interface texts and the flags every dialog shares.
//
// Every fixed wording of a toolkit dialog (titles, button labels and hints,
// confirmation key letters) is a numbered text of the text table file, one
// text per line, line n being text n. The loader keeps the texts in one
// extended-memory block and only a five-byte index entry per text on the
// heap; GetText fetches one text with one transfer and caches nothing.
//
// Loading never reports an error: whatever goes wrong leaves the table
// empty (or, when the storing pass fails half-way, holding the texts stored
// so far), and a text that is not there reads as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ShortText.h"
#include "storage/Xms.h"

namespace toolkit {

// One text's place in the block. Packed to five bytes, because the index is
// one heap allocation that may not exceed 65,528 bytes.
//
// A stored text is its length byte and its characters, length + 1 bytes. A
// text of 255 characters takes 256 bytes, one more than the size byte can
// say, so size 255 stands for both 254 and 255 characters: the reader takes
// 256 bytes and the stored length byte decides.
#pragma pack(push, 1)
struct TextIndexEntry {
    uint32_t position;  // byte offset of the stored text in the block
    uint8_t size;       // stored size, at most 255 (see above); 0 = no text stored
};
#pragma pack(pop)
static_assert(sizeof(TextIndexEntry) == 5);
inline constexpr uint8_t kTextEntryMaxSize = 255;

struct TextTable {
    uint16_t count = 0;               // number of texts; 0 = empty
    TextIndexEntry* index = nullptr;  // count entries on the heap; null when empty
    storage::XmsHandle block = 0;     // the texts, back to back; 0 = none
};

// The largest table: count x 5 bytes of index must stay within 65,528.
inline constexpr uint32_t kTextIndexMaxBytes = 65528;
inline constexpr uint16_t kTextTableMaxCount = kTextIndexMaxBytes / sizeof(TextIndexEntry);

// Fills the table from the file. With an empty start marker the first line
// is text 1, else the line after the first line equal to the marker. With an
// empty end marker every line to the end of the file is a text, else the
// first line equal to it ends the table. Lines end in CR LF, CR or LF; each
// is cut at its first ";;" and to 255 characters.
void LoadTextTable(const common::ShortText& file_name, const common::ShortText& start_marker,
                   const common::ShortText& end_marker, TextTable& table);
// The same loader over the bytes of a file already in memory.
void LoadTextTableBytes(const uint8_t* bytes, size_t size, const common::ShortText& start_marker,
                        const common::ShortText& end_marker, TextTable& table);

// Text n of the table, or the empty text for 0, a number beyond the count
// and an entry that holds no text.
void GetText(common::ShortText& result, uint16_t n, const TextTable& table);

// Releases the block and the index; the table is empty afterwards.
void FreeTextTable(TextTable& table);

// The toolkit's own state around its texts (restored by TextTableInit,
// which ToolkitInit runs).
TextTable& ToolkitTexts();               // the table every dialog reads
common::ShortText& TextTableFileName();  // default "Q8TXTCZ.DAT"
bool& DialogCancelled();                 // left by cancelling InputBox, ChooseColour, SelectFile
bool& DialogsUseDefaultFont();           // boxes draw all their text in DefaultFont; default false
void TextTableInit();

// Text n of the toolkit's own table.
common::ShortText GetText(uint16_t n);

}  // namespace toolkit
