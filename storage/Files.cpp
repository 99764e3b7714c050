// The runtime's file routines over the DOS handle functions (see Files.h
// for the deferred error rule and the text line rules).

#include "storage/Files.h"

#include <string>

namespace storage {

namespace {

// In text files this byte ends the content wherever it stands: ReadLine and EndOfFile stop at it
// without consuming it, and AppendFile cuts it off when it is the last byte. Byte files treat it
// as ordinary data.
constexpr uint8_t kEndOfFileByte = 0x1A;

// Makes a zero-terminated copy, since a string_view need not end in a zero. The result is a
// temporary, so its c_str() pointer holds only until the end of the full expression that makes the
// DOS call.
std::string CName(std::string_view text) { return std::string(text); }

// The first check of every operation: does it run at all?
bool Ready(FileVar& f) { return f.error == 0; }

// A pending error is left as it is, so the first failure of a sequence is the one IoResult
// reports. On a closed variable the error tells 103 (assigned but not open) from 102 (no name
// yet).
bool RequireOpen(FileVar& f) {
    if (!Ready(f)) return false;
    if (f.mode == FileMode::Closed) {
        f.error = f.assigned ? kIoNotOpen : kIoNotAssigned;
        return false;
    }
    return true;
}

// Checks the direction of text files only. A byte file passes here in every open mode, and
// BlockRead itself rejects one opened for output.
bool RequireInput(FileVar& f) {
    if (!RequireOpen(f)) return false;
    if (f.kind == FileKind::Text && f.mode != FileMode::Input) {
        f.error = kIoNotOpenForInput;
        return false;
    }
    return true;
}

bool RequireOutput(FileVar& f) {
    if (!RequireOpen(f)) return false;
    if (f.kind == FileKind::Text && f.mode != FileMode::Output) {
        f.error = kIoNotOpenForOutput;
        return false;
    }
    return true;
}

// Releases the handle without touching f.error. The buffer is emptied too, so bytes read ahead
// from the old file cannot turn up after the variable is opened again.
void CloseQuietly(FileVar& f) {
    if (f.mode != FileMode::Closed) platform::DosClose(f.handle);
    f.mode = FileMode::Closed;
    f.buffer_position = f.buffer_length = 0;
}

// The next byte of a text file without taking it; false at the end.
bool PeekByte(FileVar& f, uint8_t* byte) {
    // Refills only when every buffered byte has been taken. A failed read sets the length to 0, so
    // stale bytes are not handed out; a read of 0 bytes does the same without an error, which is
    // the plain end of the file.
    if (f.buffer_position >= f.buffer_length) {
        uint16_t done = 0;
        const uint16_t error = platform::DosRead(f.handle, f.buffer, sizeof f.buffer, &done);
        f.buffer_position = 0;
        f.buffer_length = error ? 0 : done;
        if (error) {
            f.error = error;
            return false;
        }
    }
    if (f.buffer_position >= f.buffer_length) return false;
    *byte = f.buffer[f.buffer_position];
    return true;
}

// DOS can report success and still write fewer bytes than asked, so the count is compared as well
// as the error code.
void Write(FileVar& f, const void* data, uint16_t count) {
    uint16_t done = 0;
    const uint16_t error = platform::DosWrite(f.handle, data, count, &done);
    if (error) {
        f.error = error;
    } else if (done != count) {
        f.error = kIoWriteError;
    }
}

// Tests only for a pending error and a name. The open state is left to the callers: the opening
// routines close the file first, while EraseFile and RenameFile refuse an open one.
bool NeedsClosedAndAssigned(FileVar& f) {
    if (!Ready(f)) return false;
    if (!f.assigned) {
        f.error = kIoNotAssigned;
        return false;
    }
    return true;
}

}  // namespace

// The old handle is closed before the variable is overwritten, or it would be lost while still
// open. The reset also drops any pending error.
void AssignFile(FileVar& f, std::string_view name, FileKind kind) {
    CloseQuietly(f);
    f = FileVar();
    f.name.Assign(name);
    f.kind = kind;
    f.assigned = true;
}

void ResetFile(FileVar& f, platform::DosOpenMode mode) {
    if (!NeedsClosedAndAssigned(f)) return;
    CloseQuietly(f);
    if (f.kind == FileKind::Text) mode = platform::DosOpenMode::Read;
    // The mode changes only after a successful open. On failure it stays Closed, so a later
    // CloseQuietly does not close a handle that was never opened.
    if (uint16_t error = platform::DosOpen(CName(f.name).c_str(), mode, &f.handle)) {
        f.error = error;
        return;
    }
    f.mode = f.kind == FileKind::Text               ? FileMode::Input
             : mode == platform::DosOpenMode::Read  ? FileMode::Input
             : mode == platform::DosOpenMode::Write ? FileMode::Output
                                                    : FileMode::InOut;
}

void RewriteFile(FileVar& f) {
    if (!NeedsClosedAndAssigned(f)) return;
    CloseQuietly(f);
    if (uint16_t error = platform::DosCreate(CName(f.name).c_str(), 0, &f.handle)) {
        f.error = error;
        return;
    }
    f.mode = f.kind == FileKind::Text ? FileMode::Output : FileMode::InOut;
}

void AppendFile(FileVar& f) {
    if (!NeedsClosedAndAssigned(f)) return;
    CloseQuietly(f);
    if (uint16_t error =
            platform::DosOpen(CName(f.name).c_str(), platform::DosOpenMode::ReadWrite, &f.handle)) {
        f.error = error;
        return;
    }
    f.mode = FileMode::Output;
    uint32_t end = 0;
    platform::DosSeek(f.handle, platform::DosSeekOrigin::End, 0, &end);
    if (end == 0) return;
    // A text file may end with the end-of-file byte; new text goes before
    // it, and it is dropped so the appended lines are not hidden behind it.
    uint32_t at = 0;
    uint8_t last = 0;
    uint16_t done = 0;
    // Reading the last byte also leaves the position at the end, so a file without the marker
    // needs no further seek. With 100 bytes ending in 1Ah, the read at 99 moves to 100, the next
    // seek returns to 99, and the empty write cuts the file to 99 bytes.
    platform::DosSeek(f.handle, platform::DosSeekOrigin::Start, int32_t(end - 1), &at);
    if (platform::DosRead(f.handle, &last, 1, &done) == 0 && done == 1 && last == kEndOfFileByte) {
        platform::DosSeek(f.handle, platform::DosSeekOrigin::Start, int32_t(end - 1), &at);
        platform::DosWrite(f.handle, &last, 0, &done);  // a write of 0 bytes truncates here
    }
}

void CloseFile(FileVar& f) {
    if (f.mode == FileMode::Closed) {
        if (Ready(f)) f.error = f.assigned ? kIoNotOpen : kIoNotAssigned;
        return;
    }
    const uint16_t error = platform::DosClose(f.handle);
    f.mode = FileMode::Closed;
    f.buffer_position = f.buffer_length = 0;
    // An error from closing is kept only when none is pending, so the earlier cause survives.
    if (Ready(f) && error) f.error = error;
}

void BlockRead(FileVar& f, void* buffer, uint16_t count) {
    if (!RequireInput(f)) return;
    if (f.kind == FileKind::Byte && f.mode == FileMode::Output) {
        f.error = kIoNotOpenForInput;
        return;
    }
    uint16_t done = 0;
    const uint16_t error = platform::DosRead(f.handle, buffer, count, &done);
    if (error) {
        f.error = error;
    } else if (done != count) {
        f.error = kIoReadError;
    }
}

void BlockWrite(FileVar& f, const void* buffer, uint16_t count) {
    if (!RequireOutput(f)) return;
    if (f.kind == FileKind::Byte && f.mode == FileMode::Input) {
        f.error = kIoNotOpenForOutput;
        return;
    }
    // A count of 0 must not reach DOS, where an empty write would cut the file at the current
    // position.
    if (count) Write(f, buffer, count);
}

void SeekFile(FileVar& f, uint32_t position) {
    if (!RequireOpen(f)) return;
    uint32_t at = 0;
    if (uint16_t error =
            platform::DosSeek(f.handle, platform::DosSeekOrigin::Start, int32_t(position), &at)) {
        f.error = error;
    }
    // Bytes read ahead belong to the old position, so the next text read has to fetch from the new
    // one.
    f.buffer_position = f.buffer_length = 0;
}

uint32_t FilePosition(FileVar& f) {
    if (!RequireOpen(f)) return 0;
    uint32_t at = 0;
    if (uint16_t error = platform::DosSeek(f.handle, platform::DosSeekOrigin::Current, 0, &at))
        f.error = error;
    // DOS stands after the whole buffer, so the unread part is subtracted. With 512 bytes read
    // ahead and 10 taken, the result is 512 - 502 = 10.
    return at - (f.buffer_length - f.buffer_position);
}

// Finds the size by seeking to the end and then back to where DOS stood, which keeps the
// read-ahead buffer in step with the file.
uint32_t FileSize(FileVar& f) {
    if (!RequireOpen(f)) return 0;
    uint32_t here = 0, end = 0;
    uint16_t error = platform::DosSeek(f.handle, platform::DosSeekOrigin::Current, 0, &here);
    if (!error) error = platform::DosSeek(f.handle, platform::DosSeekOrigin::End, 0, &end);
    if (!error)
        error = platform::DosSeek(f.handle, platform::DosSeekOrigin::Start, int32_t(here), &here);
    if (error) f.error = error;
    return end;
}

void ReadLine(FileVar& f, common::ShortText& line, uint8_t max_chars) {
    line.Clear();
    if (!RequireInput(f)) return;
    if (max_chars == 0) max_chars = 255;
    uint8_t byte = 0;
    while (PeekByte(f, &byte)) {
        if (byte == kEndOfFileByte) return;  // stays unread: EndOfFile sees it
        ++f.buffer_position;
        if (byte == '\r') {
            // The peek refills the buffer when CR was its last byte, so a CR LF pair split across
            // two reads still counts as one line end.
            if (PeekByte(f, &byte) && byte == '\n') ++f.buffer_position;
            return;
        }
        // Characters beyond max_chars are consumed but not stored, so the next call starts at the
        // following line.
        if (line.length() < max_chars) line.Append(char(byte));
    }
}

bool EndOfFile(FileVar& f) {
    if (!RequireOpen(f)) return true;
    if (f.kind == FileKind::Text) {
        uint8_t byte = 0;
        return !PeekByte(f, &byte) || byte == kEndOfFileByte;
    }
    const uint32_t position = FilePosition(f);
    // If FilePosition fails, its error makes FileSize return 0, and the comparison yields true.
    return position >= FileSize(f);
}

void WriteText(FileVar& f, std::string_view text) {
    if (!RequireOutput(f)) return;
    if (f.kind != FileKind::Text) {
        f.error = kIoNotOpenForOutput;
        return;
    }
    // One DOS write takes a 16-bit count, so 70000 characters go out as 65535 and then 4465. An
    // error stops the loop before the next piece.
    while (!text.empty() && Ready(f)) {
        const uint16_t piece = uint16_t(text.size() > 0xFFFF ? 0xFFFF : text.size());
        Write(f, text.data(), piece);
        text.remove_prefix(piece);
    }
}

void WriteLine(FileVar& f, std::string_view text) {
    WriteText(f, text);
    WriteText(f, "\r\n");
}

void EraseFile(FileVar& f) {
    if (!NeedsClosedAndAssigned(f)) return;
    if (f.mode != FileMode::Closed) {
        f.error = kIoNotOpen;  // DOS would delete an open file's name; refuse it instead
        return;
    }
    if (uint16_t error = platform::DosDelete(CName(f.name).c_str())) f.error = error;
}

void RenameFile(FileVar& f, std::string_view new_name) {
    if (!NeedsClosedAndAssigned(f)) return;
    if (f.mode != FileMode::Closed) {
        f.error = kIoNotOpen;
        return;
    }
    if (uint16_t error = platform::DosRename(CName(f.name).c_str(), CName(new_name).c_str())) {
        f.error = error;
        return;
    }
    // The variable takes the new name only after DOS has renamed the file.
    f.name.Assign(new_name);
}

uint16_t IoResult(FileVar& f) {
    const uint16_t error = f.error;
    f.error = 0;
    return error;
}

uint16_t GetCurrentDirectory(uint8_t drive, common::ShortText& path) {
    // DosGetCurrentDrive counts from 0, while this number counts from 1, so that '@' + 3 gives
    // 'C'.
    const uint8_t number = drive == 0 ? uint8_t(platform::DosGetCurrentDrive() + 1) : drive;
    std::string directory;
    if (uint16_t error = platform::DosGetCurrentDirectory(number, &directory)) {
        path.Clear();
        return error;
    }
    path.Assign(std::string(1, char('@' + number)) + ":\\" + directory);
    return 0;
}

uint16_t ChangeDirectory(std::string_view path) {
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        uint8_t letter = uint8_t(path[0]);
        if (letter > 'Z') letter = uint8_t(letter - 32);
        // Here the drive counts from 1, but DosSelectDrive counts from 0: "d:" becomes 'D',
        // checked as 4 and selected as 3.
        if (letter < 'A' || letter > 'Z' || platform::DosDriveRoot(uint8_t(letter - '@')).empty()) {
            return platform::kDosInvalidDrive;
        }
        rest = path.substr(2);
        if (rest.empty()) {
            platform::DosSelectDrive(uint8_t(letter - 'A'));
            return 0;
        }
        // The directory is changed before the drive is selected, so a bad path leaves the current
        // drive as it was.
        if (uint16_t error = platform::DosChangeDirectory(CName(path).c_str())) return error;
        platform::DosSelectDrive(uint8_t(letter - 'A'));
        return 0;
    }
    if (rest.empty()) return platform::kDosPathNotFound;
    return platform::DosChangeDirectory(CName(path).c_str());
}

uint16_t MakeDirectory(std::string_view path) {
    return platform::DosMakeDirectory(CName(path).c_str());
}

uint16_t RemoveDirectory(std::string_view path) {
    return platform::DosRemoveDirectory(CName(path).c_str());
}

}  // namespace storage
