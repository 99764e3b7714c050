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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MachineOptions;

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

uint16_t DosCreate(const char* name, uint8_t attributes, uint16_t* handle);                   // 3Ch
uint16_t DosOpen(const char* name, DosOpenMode mode, uint16_t* handle);                       // 3Dh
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

uint16_t DosMakeDirectory(const char* name);    // 39h
uint16_t DosRemoveDirectory(const char* name);  // 3Ah
uint16_t DosChangeDirectory(const char* name);  // 3Bh (does not change the drive)
// 47h: drive 0 = current, 1 = A; the path without drive letter and first "\".
uint16_t DosGetCurrentDirectory(uint8_t drive, std::string* path);
uint8_t DosGetCurrentDrive();  // 19h: 0 = A
// 0Eh: selects the drive (0 = A) when it is mounted; returns the number of
// drive letters (26).
uint8_t DosSelectDrive(uint8_t drive);

// The disk transfer area of find first/next. The reserved part names the
// search; a later find next with the same record goes on with it.
struct DosFindData {
    uint32_t search_id = 0;  // reserved
    uint32_t position = 0;   // reserved
    uint8_t attributes = 0;
    uint16_t time = 0;  // packed: hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;
    char name[13] = {};  // "NAME.EXT", zero-terminated, upper case
};
uint16_t DosFindFirst(const char* pattern, uint8_t attributes, DosFindData* found);  // 4Eh
uint16_t DosFindNext(DosFindData* found);                                            // 4Fh
// The wildcard rule of find first on its own: whether a search with mask
// (a name with DOS wildcards, no drive or directory) would list the entry
// named dos_name (canonical "NAME.EXT"), its attributes aside. A program
// that searched with a wider mask picks the same names out of what it got.
// False for every name when find first would refuse the mask or list
// nothing for it ("", ".", "..", forbidden characters, a path).
bool DosNameMatchesMask(std::string_view mask, std::string_view dos_name);

// How many times a host directory was read whole since start (for tests and
// benchmarks: a single name is found without it).
uint64_t DosDirectoryListingsRead();

// 36h. drive 0 = current, 1 = A. sectors_per_cluster is FFFFh for a drive
// DOS rejects (no such drive, no medium); the other values are then 0.
struct DosFreeSpace {
    uint16_t sectors_per_cluster = 0xFFFF;
    uint16_t free_clusters = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};
DosFreeSpace DosGetFreeSpace(uint8_t drive);

// 440Eh: the logical drive map. drive 1 = A. Returns false (the carry flag)
// for a drive DOS rejects; otherwise *map is 0 when the physical drive has
// only this letter, else the letter (1 = A) it was last used as.
bool DosGetLogicalDriveMap(uint8_t drive, uint8_t* map);

// int 11h: bit 0 = floppy drives present, bits 6-7 = their number - 1.
uint16_t BiosEquipmentList();

// Resets the file system state (closes every handle, forgets searches) and
// mounts the drives of the options: C: = "/", D: = $HOME, then
// options.drives. The current directory becomes the host's current
// directory (options.host_current_directory, or the process's own) on the
// drive with the longest matching root; when its DOS path would be longer
// than DOS allows, the directory gets a drive letter of its own.
void DosFilesReset(const MachineOptions& options);
// The same with the default options (tests of other units).
void DosFilesReset();

// The DOS path ("C:\DIR\FILE.EXT") of a host path, when a drive holds it and
// the path fits DOS. Used for command-line parameters.
bool HostPathToDos(const std::string& host_path, std::string* dos_path);
// The host path a DOS name stands for now (aliases resolved; for a name that
// does not exist yet, the host path it would be created as). Empty when the
// drive or a directory does not exist.
std::string DosPathToHost(const char* name);
// The host directory behind a drive letter (1 = A); empty when unmounted.
std::string DosDriveRoot(uint8_t drive);

// The data files (font, standard pointer, text table) are looked for in the
// current directory, then in the configuration directory (not with
// --portable), then in these directories in order. The host sets them from
// where the program was built or installed.
void DosSetDataDirectories(const char* const* directories, int count);

// A data file that none of those places holds, with the host directories
// looked in, in order. The program goes on without it (an empty font, no
// standard pointer, no texts); the host says so on its terminal.
struct DosMissingDataFile {
    std::string name;  // as installed: "vtdflt.fnt", "stdsipka.kur", "Q8TXTCZ.DAT"
    std::vector<std::string> searched;
};
std::vector<DosMissingDataFile> DosMissingDataFiles();
// The user's configuration directory ($XDG_CONFIG_HOME/zuvrol, default
// ~/.config/zuvrol, the home directory taken from the password database
// when HOME is not set) where the configuration file and its temporary file
// are kept unless --portable. Empty when no home directory is known: the
// configuration file then cannot be opened or written (3), so the settings
// are not kept, rather than written into whatever directory the run is in.
std::string DosConfigDirectory();

// Unless --portable, the bare names of swap files ("<number>.$$$") stand
// for files in a private directory of the run (mode 0700, under
// $XDG_RUNTIME_DIR, else the system's temporary directory), which a normal
// end removes and the next start removes after a kill. True when that is
// so; the program then names its swap files by bare names.
bool DosPrivateSwapFiles();
// That directory's host path; empty until the first swap file is made.
std::string DosRunDirectory();

// How many handles are open (tests check that nothing leaks).
int DosOpenHandleCount();

}  // namespace platform
