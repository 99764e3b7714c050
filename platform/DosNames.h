// DOS names over host names: the 8.3 mapper, code page 852 and UTF-8, the
// DOS wildcard rule, and the cached host directory listings with their
// aliases, read in DosListing.cpp (see DosFiles.h for how the program sees
// them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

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
// The pieces of the 8.3 mapper the listings use (DosListing.cpp): the valid
// 8.3 form of a code page 852 name (empty when it has none), the characters
// of a name part an alias keeps, and the hash digits of an alias.
std::string ExactDosName(const std::string& cp852);
std::string AliasPart(std::string_view part, size_t limit);
std::string HashDigits(std::string_view name);

// The 11-character blank-padded form of a mask ("*.KUR" -> "????????KUR")
// and the match of a canonical name against it.
void MaskToFcb(std::string_view canonical_mask, char fcb[11]);
bool FcbMatches(const char fcb[11], std::string_view canonical_name);

// One host directory as DOS sees it: every entry with its DOS name (its own
// 8.3 name when it has a valid one that no earlier entry took, else an
// alias). The host names are kept in one block of text, NUL-terminated,
// so that a directory of 200,000 files costs some 40 bytes a file rather
// than two strings and a map node each.
struct HostEntry {
    uint32_t host = 0;  // offset of the host's name (UTF-8 or any bytes) in Listing::names
    char dos[13] = {};  // canonical "NAME.EXT"
};
struct Listing {
    std::string host_directory;
    uint16_t error = 0;              // DOS error when the directory cannot be read
    std::string names;               // the host names, each ended by a NUL
    std::vector<HostEntry> entries;  // in DOS name order (extension, then name)
    const char* Host(const HostEntry& entry) const { return names.data() + entry.host; }
    // The entry of a canonical DOS name, or null.
    const HostEntry* FindDos(std::string_view dos) const;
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

}  // namespace platform::dosfs
