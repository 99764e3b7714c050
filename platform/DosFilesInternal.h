// What the parts of the DOS file system share: the 8.3 name mapper, the
// cached host directory listings with their aliases, and the path resolver
// over the drive table. Only platform/Dos*.cpp include this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::dosfs {

// ---- Names (DosNames.cpp) ----

// The upper-case form of a code page 852 byte (DOS compares names in it).
uint8_t UpperCp852(uint8_t byte);
std::string UpperCp852(std::string_view text);

// A name the program gives, made canonical as DOS does: upper case, the name
// part cut to 8 and the extension to 3 characters, "NAME.EXT" or "NAME".
// "." and ".." stay as they are. False for a name DOS refuses (empty, two
// dots, a forbidden character; wildcards only when allowed).
bool CanonicalDosName(std::string_view name, bool allow_wildcards, std::string* canonical);
// The same cut without upper-casing: how a new file is spelled on the host.
std::string SpelledDosName(std::string_view name);

// Host (UTF-8) names and code page 852. Characters that code page 852 lacks
// and bytes of broken UTF-8 become "_" and make *exact false.
std::string HostNameToCp852(std::string_view utf8, bool* exact);
std::string Cp852ToUtf8(std::string_view cp852);

// The order the program lists names in: by extension, then by name, byte
// by byte, a prefix before the longer text.
bool DosOrderLess(std::string_view a, std::string_view b);

// The 11-character blank-padded form of a mask ("*.KUR" -> "????????KUR")
// and the match of a canonical name against it.
void MaskToFcb(std::string_view canonical_mask, char fcb[11]);
bool FcbMatches(const char fcb[11], std::string_view canonical_name);

// One host directory as DOS sees it: every entry with its DOS name (its own
// 8.3 name when it has a valid one that no earlier entry took, else an alias).
struct HostEntry {
    std::string host;  // the host's name, UTF-8 or any bytes
    std::string dos;   // canonical "NAME.EXT"
};
struct Listing {
    std::string host_directory;
    uint16_t error = 0;              // DOS error when the directory cannot be read
    std::vector<HostEntry> entries;  // in DOS name order (extension, then name)
    std::unordered_map<std::string, size_t> by_dos;
    // Identity of the directory when it was read, to notice changes.
    uint64_t device = 0, inode = 0;
    int64_t mtime_ns = 0, ctime_ns = 0;
    // Read so soon after the directory's last change that a later change
    // might leave its time stamps as they are: a miss in it is checked
    // against a fresh listing.
    bool racy = true;
};
// The listing of a host directory, from the cache when the directory has not
// changed since. Never null.
const Listing& ListHostDirectory(const std::string& host_directory);
// Drops cached listings (after this program changed a directory, or all).
void ForgetListing(const std::string& host_directory);
void ForgetAllListings();
// The listing of a host directory if one is cached and the directory has
// not changed since; null otherwise. Reads nothing.
const Listing* ValidCachedListing(const std::string& host_directory);
// The host name for a canonical DOS name in a directory, or empty. A cached
// listing answers when it is valid; else the name's upper- and lower-case
// spellings are looked for with lstat, and only then is the directory listed.
std::string FindHostName(const std::string& host_directory, const std::string& dos_name);
// Only the upper- and lower-case spellings, never a listing: for the data
// files, looked for in the current directory at every start.
std::string FindHostNameBySpelling(const std::string& host_directory, const std::string& dos_name);

// ---- Drives and paths (DosDrives.cpp) ----

struct ResolvedPath {
    uint8_t drive = 0;                       // 1 = A
    std::vector<std::string> dos_directory;  // canonical components
    std::string host_directory;              // where the last component lives
    std::string last;                        // canonical last component (may be empty)
    std::string spelled;                     // the last component as the program spelled it
    std::string host_name;                   // host name of the last component; empty: absent
    bool pinned = false;           // redirected to the configuration or the run's directory
    std::string HostPath() const;  // host_directory + "/" + host name or spelling
};
// Resolves a DOS name. The directory part must exist; the last component may
// not. Errors: 15 invalid drive, 21 floppy without a medium, 3 path not found.
uint16_t ResolveDosPath(std::string_view name, bool allow_wildcards, ResolvedPath* out);
// The drive's root in the host, empty when unmounted (drive 1 = A).
const std::string& DriveRoot(uint8_t drive);
// The drive's volume label as a canonical name; empty when it has none.
std::string DriveLabel(uint8_t drive);
uint8_t CurrentDrive();  // 1 = A
// The current directory of a drive as canonical components.
const std::vector<std::string>& DriveDirectory(uint8_t drive);
void SetDriveDirectory(uint8_t drive, std::vector<std::string> components);
void SetCurrentDrive(uint8_t drive);
// The configuration directory, created when create is true.
std::string ConfigDirectory(bool create);
// Resolves the bare data-file names in the configuration and data directories.
std::string FindDataFile(const std::string& canonical);
// Notes that a floppy letter was used, for the logical drive map.
void NoteDriveUsed(uint8_t drive);
bool PortableMode();

// ---- The run's private directory (RunDirectory.cpp) ----
// The host directory of this run's swap files, made (mode 0700, locked) at
// the first call with create; empty when it cannot be made.
std::string RunDirectory(bool create);
// Deletes the private directories of earlier runs whose lock is free (runs
// that ended without removing theirs). Once per process.
void RemoveDeadRunDirectories();

// ---- Handles and searches ----
void CloseAllHandles();    // DosFiles.cpp
void ForgetAllSearches();  // DosFind.cpp

// Packed DOS local date and time of a host time.
void PackDosTime(int64_t unix_seconds, uint16_t* date, uint16_t* time);
// DOS attributes of a host entry from its mode and owner: 10h directory,
// 20h archive for files, 02h hidden for dot-names, 01h when the user cannot
// write it.
uint8_t AttributesOf(std::string_view host_name, unsigned mode, unsigned uid, unsigned gid);

}  // namespace platform::dosfs
