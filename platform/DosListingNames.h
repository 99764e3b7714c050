// The DOS names of one host directory's entries, decided from the host
// names alone (DosListingNames.cpp): no file system, so that a test or a
// fuzz target can feed it any names. The listings of DosListing.h read a
// directory and keep what this decides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DosListing.h"

// For the other DOS files of the platform only.
namespace platform::dosfs {

// Aliases handed out in this run in one host directory, sorted by their
// host name's alias key (AliasKey), then by the host name's bytes: the
// order in which new aliases are handed out, so that they join these
// without a sort of their own.
struct GivenAliases {
    std::string names;  // host names, each ended by a NUL
    struct Alias {
        uint64_t key = 0;   // AliasKey of the host name
        uint32_t host = 0;  // offset in names
        char dos[16] = {};  // canonical, NUL-padded
    };
    std::vector<Alias> aliases;
};

// How the new aliases are numbered: at once for each alias key, or name by
// name in byte order of the host names with every name taken so far in
// view. The two agree unless aliases of two keys meet, which only a long
// ~N does by cutting the name part short ("AB123~10" from "AB1234" and
// "AB123X"); the first way notices that and falls back on the second.
enum class AliasNumbering { kByKey, kNameByName };

// Gives each host name its DOS name: its own valid 8.3 name first (of
// names that differ only in case, the first in byte order keeps it), then
// an alias handed out earlier in the run (given), then a new alias with
// the first free ~N, numbered in byte order of the host names. names holds
// the host names one after another, each ended by a NUL, and offsets where
// each begins, in that order. entries gets every name in DOS order; each
// offset is replaced by its entry's place, so offsets becomes the listing's
// read order. The new aliases join given.
void NameHostEntries(const std::string& names, std::vector<uint32_t>& offsets, GivenAliases& given,
                     std::vector<HostEntry>* entries,
                     AliasNumbering numbering = AliasNumbering::kByKey);

}  // namespace platform::dosfs
