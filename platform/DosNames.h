// DOS names over host names: the 8.3 mapper, code page 852 and UTF-8, and
// the DOS wildcard rule (see DosFiles.h for how the program sees them). The
// cached host directory listings that give the names are in DosListing.h.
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
// The same rule with the mask prepared once, for the names of a listing.
struct DosMask {
    bool valid = false;  // false: the mask lists nothing
    char fcb[11] = {};
};
DosMask PrepareDosMask(std::string_view mask);
bool DosNameMatches(const DosMask& mask, std::string_view dos_name);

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
// The pieces of the 8.3 mapper the listings use (DosListingNames.cpp),
// each name into a fixed 16-byte array (the DOS name, NUL-padded), never a
// string of its own: a directory of 200,000 names makes them all at once.
//
// The valid 8.3 form of a host name: its code page 852 form upper-cased,
// "NAME.EXT" or "NAME". False when it has none (a character code page 852
// lacks, a leading dot, a part too long, a character DOS refuses).
bool ExactDosName(std::string_view host, char out[16]);
// What a host name's aliases are made of, packed in one number: the first
// two characters an alias keeps of the name part (or "_"), the four hash
// digits of the whole host name, and the extension's first three. Names
// with equal keys compete for the same aliases. scratch holds the code
// page 852 form of a name that is not ASCII.
uint64_t AliasKey(std::string_view host, std::string& scratch);
// The alias with number n of a key: "AB1234~1.EXT", the name part cut so
// that the number fits in eight characters.
void AliasName(uint64_t key, unsigned n, char out[16]);

// The 11-character blank-padded form of a mask ("*.KUR" -> "????????KUR")
// and the match of a canonical name against it.
void MaskToFcb(std::string_view canonical_mask, char fcb[11]);
bool FcbMatches(const char fcb[11], std::string_view canonical_name);

}  // namespace platform::dosfs
