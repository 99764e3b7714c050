// Directory and drive services for the file selection dialog: a directory
// read into a sorted list of DirEntry records, releasing such a list,
// deleting a file, the free space of a drive (also the test that a drive is
// ready), the number of floppy drives and the letter a floppy drive answers
// to. Nothing here shows a message.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/DosFiles.h"

namespace storage {

// A text of at most N code page 852 characters with its length in front, as
// the list records keep their names.
template <size_t N>
struct BoundedText {
    uint8_t data[N + 1] = {};
    uint8_t length() const { return data[0]; }
    bool empty() const { return data[0] == 0; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data + 1), data[0]}; }
    operator std::string_view() const { return view(); }
    // Keeps the first N characters.
    void Assign(std::string_view text) {
        const size_t n = text.size() > N ? N : text.size();
        std::memcpy(data + 1, text.data(), n);
        data[0] = uint8_t(n);
    }
};

// One listed file, directory or drive (the dialog's own rows too).
struct DirEntry {
    BoundedText<8> name;  // without extension; ".." for the parent
    BoundedText<3> ext;   // without the dot
    uint8_t attr = 0;     // DOS attribute bits; the dialog's drive rows are 08h
    uint32_t size = 0;
    uint32_t time = 0;  // DOS packed: date in the high word, time in the low
    DirEntry* prev = nullptr;
    DirEntry* next = nullptr;
};

// Status of the last directory search: 0 found, the DOS error when nothing
// more was found, -1 when ReadDirectory stopped because the heap (or the
// 16-bit count) was exhausted.
int16_t& SearchStatus();

// The DOS services the unit asks: find first / find next (functions 4Eh,
// 4Fh) and the free space (36h). Tests put others in their place to feed
// entries in any order or to answer for a drive.
struct DirectoryHooks {
    uint16_t (*find_first)(const char* pattern, uint8_t attributes,
                           platform::DosFindData* found) = platform::DosFindFirst;
    uint16_t (*find_next)(platform::DosFindData* found) = platform::DosFindNext;
    platform::DosFreeSpace (*free_space)(uint8_t drive) = platform::DosGetFreeSpace;
};
DirectoryHooks& DirectoryServices();

// Restores the initial state: SearchStatus 0, the DOS services.
void DirectoryInit();

// Which part of a directory's entries a read keeps when more match than
// the list may hold: the part around near_name (canonical "NAME.EXT"; the
// first entries when it is empty), up to limit entries, half of them
// before the name where there are as many. The read goes on counting to
// the end, so the caller can tell which part it holds. The list holds
// without more memory than its own: past the limit it lets go of the end
// farther from the name, which gives exactly that part when the search
// delivers in order (DOS's does, in either direction) and holds the name
// in any order.
struct DirectoryPart {
    uint16_t limit = 0xFFFF;
    std::string_view near_name;
    uint32_t found = 0;   // the entries that matched
    uint32_t before = 0;  // of those, the ones before the first one kept
};

// Reads the entries of the current directory that match the mask (DOS
// wildcards, first 79 characters) into a list sorted by extension, then name:
// with dirs_only the directories (".." included, "." not), else the files.
// Returns their number.
uint16_t ReadDirectory(DirEntry*& list, std::string_view mask, bool dirs_only);
// The same, keeping the part that part asks for instead of stopping at
// 65,535 entries (SearchStatus -1 then only when the heap ran out).
uint16_t ReadDirectory(DirEntry*& list, std::string_view mask, bool dirs_only, DirectoryPart& part);
// The same as ReadDirectory (dirs, "*.*", true) followed by ReadDirectory
// (files, file_mask, false), in one search of the directory instead of two:
// the search lists everything and the files are picked out by the wildcard
// rule of find first, so both lists hold the same entries in the same
// order. file_mask is a name with wildcards, no drive or directory (those
// need a search of their own). Returns the number of directories;
// file_count gets the number of files. SearchStatus is -1 when the heap ran
// out, and both lists then hold what was read. With files_part the files
// keep that part (see above).
uint16_t ReadDirectoryAndFiles(DirEntry*& dirs, DirEntry*& files, uint16_t& file_count,
                               std::string_view file_mask = "*.*",
                               DirectoryPart* files_part = nullptr);
// Puts a name ("NAME.EXT" or "NAME") into an entry: the part before the
// first dot as its name, the rest as its extension.
void SplitEntryName(std::string_view dos_name, DirEntry& entry);
// A new entry on the heap for what a search found (".." kept whole, any
// other name split at its dot), unlinked; null when the largest free block
// cannot hold one. FreeDirectory releases it.
DirEntry* NewDirEntry(const platform::DosFindData& found);
// Releases the entry and every entry after it; list becomes null.
void FreeDirectory(DirEntry*& list);
// Deletes a file (first 79 characters of the name); true on success.
bool DeleteFile(std::string_view name);
// Free space as amount x 1024^(unit - 1) bytes, amount at most 10240; unit 0
// (and amount 0) for a drive DOS rejects.
void DiskFreeSpace(char drive_letter, int32_t& amount, uint8_t& unit);
// Floppy drives in the BIOS equipment word, 0 to 4.
uint8_t FloppyDriveCount();
// The logical drive map: 0 when the drive has only this letter, else the
// letter (1 = A) it was last used as; FFh for a drive DOS rejects.
uint8_t DriveLetterOwner(char drive_letter);

// True when entry a comes after entry b in list order.
bool EntryAfter(const DirEntry& a, const DirEntry& b);

}  // namespace storage
