// The runtime's file routines: a file variable for byte files and text
// files over the DOS handle functions.
//
// The deferred error rule: when an operation fails, its error is kept in the
// file variable and every later operation on that variable does nothing
// (reads give nothing, EndOfFile is true) until IoResult takes the error,
// which returns and clears it. A caller therefore runs a whole sequence and
// looks at IoResult at the points where it can act. CloseFile is the one
// exception: it always releases the handle, so no error leaves a file open,
// and keeps a pending error for IoResult.
//
// Byte files move exact counts: a short read is error 100, a short write
// (a full disk) error 101. Text files end their lines with CR LF; the line
// reader ends a line at CR (an LF right after it is skipped, an LF alone is
// an ordinary character), keeps the first max_chars characters of a longer
// line and skips the rest, and treats the byte 1Ah as the end of the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"
#include "platform/DosFiles.h"

namespace storage {

// IoResult codes beyond the DOS error codes.
inline constexpr uint16_t kIoReadError = 100;   // a short read
inline constexpr uint16_t kIoWriteError = 101;  // a short write
inline constexpr uint16_t kIoNotAssigned = 102;
inline constexpr uint16_t kIoNotOpen = 103;
inline constexpr uint16_t kIoNotOpenForInput = 104;
inline constexpr uint16_t kIoNotOpenForOutput = 105;

enum class FileKind : uint8_t { Byte, Text };
enum class FileMode : uint8_t { Closed, Input, Output, InOut };

struct FileVar {
    common::ShortText name;  // DOS name, code page 852
    bool assigned = false;
    FileKind kind = FileKind::Byte;
    FileMode mode = FileMode::Closed;
    uint16_t handle = 0;
    uint16_t error = 0;  // pending error, taken by IoResult
    // Read-ahead of text files.
    uint16_t buffer_position = 0, buffer_length = 0;
    uint8_t buffer[512] = {};
};

void AssignFile(FileVar& f, std::string_view name, FileKind kind);
// Opens an existing file: text files for reading, byte files with the mode
// given (reading by default).
void ResetFile(FileVar& f, platform::DosOpenMode mode = platform::DosOpenMode::Read);
// Creates or empties the file: text files for writing, byte files for both.
void RewriteFile(FileVar& f);
// Opens a text file for writing at its end (a final 1Ah is removed).
void AppendFile(FileVar& f);
void CloseFile(FileVar& f);

void BlockRead(FileVar& f, void* buffer, uint16_t count);
void BlockWrite(FileVar& f, const void* buffer, uint16_t count);
void SeekFile(FileVar& f, uint32_t position);
uint32_t FilePosition(FileVar& f);
uint32_t FileSize(FileVar& f);

// Reads one text line into line, at most max_chars (1..255) characters.
void ReadLine(FileVar& f, common::ShortText& line, uint8_t max_chars = 255);
// True at the end of a byte file, or when a text file has nothing more than
// a 1Ah before its end; also while an error is pending.
bool EndOfFile(FileVar& f);
void WriteText(FileVar& f, std::string_view text);
void WriteLine(FileVar& f, std::string_view text);  // text, then CR LF

// The file must be closed. Erase deletes it; Rename gives it the new name
// (failing when that exists) and the variable then names the new file.
void EraseFile(FileVar& f);
void RenameFile(FileVar& f, std::string_view new_name);

// Returns the pending error (0 = none) and clears it.
uint16_t IoResult(FileVar& f);

// Directories; these return their error directly. ChangeDirectory with a
// drive letter also makes that drive current ("D:" alone just selects it).
uint16_t GetCurrentDirectory(uint8_t drive,
                             common::ShortText& path);  // "C:\DIR"; 0 = current drive
uint16_t ChangeDirectory(std::string_view path);
uint16_t MakeDirectory(std::string_view path);
uint16_t RemoveDirectory(std::string_view path);

}  // namespace storage
