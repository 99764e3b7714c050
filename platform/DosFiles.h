// DOS file services (int 21h) over the Linux file system. Names are DOS
// names in code page 852. Every call returns a DOS error code, 0 = success
// (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 6 invalid handle, 15 invalid drive, 18 no more files).
//
// The functions modelled, and what the program relies on:
//   3Ch create      creates or truncates; a new file gets the name as spelled
//   3Dh open        0 read, 1 write, 2 read/write; a directory is refused (5)
//   3Eh close       40h write (count 0 truncates at the position)
//   3Fh read        42h seek (0 from start, 1 from position, 2 from end)
//   41h delete      refuses directories and read-only files (5)
//   56h rename      fails with 5 when the target exists, 17 across drives
//   39h/3Ah/3Bh     make, remove, change directory (directory path <= 64)
//   47h             current directory of a drive, without drive and first "\"
//   19h/0Eh         current drive (0 = A), select drive
//   4Eh/4Fh         find first / next with DOS wildcards and attribute mask
//   36h             free disk space in 16-bit cluster arithmetic
//   440Eh           logical drive map
//   int 11h         the BIOS equipment word (floppy drives)
//
// Drive letters map to host directories (C: = "/", D: = the home directory,
// --drive X=DIR adds or replaces one; A: and B: are empty floppy letters). A
// host name that is not a valid 8.3 name in code page 852 is listed under a
// stable alias ("Long File Name.text" -> LOhhhh~1.TEX: two characters, a
// hash of the host name, ~N) that opens, deletes and renames the host file
// it stands for and does not change when other files come and go.
//
// This header is the services as the program includes them; the drives,
// the searches, the listings, the names and the run's directory have headers named as
// the files that define them, which it brings along.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosDrives.h"
#include "platform/DosFind.h"
#include "platform/DosListing.h"
#include "platform/DosNames.h"
#include "platform/RunDirectory.h"

namespace platform {

inline constexpr uint16_t kDosOk = 0;
inline constexpr uint16_t kDosInvalidFunction = 1;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosInvalidAccess = 12;
inline constexpr uint16_t kDosInvalidDrive = 15;
inline constexpr uint16_t kDosCurrentDirectory = 16;  // removing the current directory
inline constexpr uint16_t kDosNotSameDevice = 17;
inline constexpr uint16_t kDosNoMoreFiles = 18;
inline constexpr uint16_t kDosDriveNotReady = 21;
inline constexpr uint16_t kDosDiskFull = 39;  // a replacement that did not fit
inline constexpr uint16_t kDosFileExists = 80;

// The longest directory DOS can hold: the "\" and the names after the drive.
inline constexpr size_t kDosMaxDirectory = 64;

// File attributes.
inline constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                         kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

enum class DosOpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class DosSeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

uint16_t DosCreate(const char* name, uint8_t attributes, uint16_t* handle);  // 3Ch
uint16_t DosOpen(const char* name, DosOpenMode mode, uint16_t* handle);      // 3Dh
// 5Bh: creates a new file for reading and writing; any existing entry of
// the name (a file, a link, a directory) fails with 80 and is neither
// followed nor truncated. The swap files are made so.
uint16_t DosCreateNew(const char* name, uint8_t attributes, uint16_t* handle);
// Opens a scratch file the program made (a swap file) for reading and
// writing: never through a link, and only a regular file of this user (5
// otherwise), so a name swapped meanwhile cannot send its data elsewhere.
uint16_t DosOpenScratch(const char* name, uint16_t* handle);
// Called with the host path of an existing file before either open above
// opens it: the web page brings a file's contents in from the browser's
// database only then. None natively.
void DosSetBeforeOpen(void (*before_open)(const char* host_path));
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);              // 3Fh
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);       // 40h
uint16_t DosSeek(uint16_t handle, DosSeekOrigin origin, int32_t offset, uint32_t* position);  // 42h
uint16_t DosClose(uint16_t handle);                                                           // 3Eh
// 68h: commit the file, so what was written is on the disk before the caller
// goes on (the configuration and cursor rewrites replace the old file only
// after this).
uint16_t DosCommit(uint16_t handle);
uint16_t DosDelete(const char* name);                              // 41h
uint16_t DosRename(const char* old_name, const char* new_name);    // 56h
uint16_t DosGetAttributes(const char* name, uint8_t* attributes);  // 4300h

// Replaces (or creates) the file `name` (a DOS name) with `size` bytes:
// a temporary file in the target's directory, flushed, renamed over the
// target in one step, the directory flushed. On any failure the target
// is untouched, the temporary file removed, and a DOS error code returned.
// temp_name, a bare DOS name, fixes the temporary file's name (a leftover of
// a killed run is then found by it; while a file of that name exists, a
// unique name is used instead); without it a unique name is used. A
// target that is a directory or read-only is refused (5), as create does.
// See HostFiles.h for the host calls and their test seam.
uint16_t DosReplaceFile(const char* name, const void* bytes, uint32_t size,
                        const char* temp_name = nullptr);
// Whether the last DosReplaceFile that failed could not even create its
// temporary file (a directory that refuses new files): the caller then says
// the file cannot be opened for writing rather than that writing failed.
bool DosReplaceCouldNotCreate();

// What killed replacements left, removed only when it is provably theirs:
// a regular file of this user (never a link, a directory or another
// user's) whose lock is free, so a live run's temporary file stays. The
// first takes the file name (a fixed temporary name such as "smazat.$$$"),
// the second target's unique temporaries (".<target>.XXXXXX") beside it.
// Nothing there is no error.
uint16_t DosRemoveStaleFile(const char* name);
uint16_t DosRemoveStaleTemporaries(const char* target);

uint16_t DosMakeDirectory(const char* name);    // 39h
uint16_t DosRemoveDirectory(const char* name);  // 3Ah
uint16_t DosChangeDirectory(const char* name);  // 3Bh (does not change the drive)

// How many handles are open (tests check that nothing leaks).
int DosOpenHandleCount();

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

void CloseAllHandles();

// Packed DOS local date and time of a host time.
void PackDosTime(int64_t unix_seconds, uint16_t* date, uint16_t* time);
// DOS attributes of a host entry from its mode and owner: 10h directory,
// 20h archive for files, 02h hidden for dot-names, 01h when the user cannot
// write it.
uint8_t AttributesOf(std::string_view host_name, unsigned mode, unsigned uid, unsigned gid);

}  // namespace platform::dosfs
