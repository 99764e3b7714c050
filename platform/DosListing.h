// The cached host directory listings (DosListing.cpp) and the DOS names
// (8.3 names and aliases) they give the host's entries, decided by
// DosListingNames.h over the mapper of DosNames.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace platform {

// How many times a host directory was read whole since start (for tests and
// benchmarks: a single name is found without it).
uint64_t DosDirectoryListingsRead();

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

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
    // Indexes into entries in the order the host directory gave the names,
    // which is also their order in names: a search describes its matches
    // in this order, which the host's own caches answer much faster than
    // the scattered DOS order.
    std::vector<uint32_t> read_order;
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
// What a search tells of an entry, from the host's description of it (a
// link described by what it points to).
struct HostDescription {
    uint32_t size = 0;
    uint16_t time = 0, date = 0;  // packed as DOS packs them
    uint8_t attributes = 0;
    bool described = false;  // a file or a directory that the host could describe
};
// The description of the entry name (followed by a NUL, as the names of a
// listing and of a directory entry are) of the open host directory dir.
HostDescription DescribeHostEntry(int dir, std::string_view name);
// The same from what stat told of the entry host_name.
HostDescription DescribeHostStat(std::string_view host_name, const struct stat& st);
// The listing of a host directory, from the cache when the directory has not
// changed since. Never null. With described, a listing read now describes
// each entry as it reads it, as the host reads a directory fastest, and
// described gets those in the order of Listing::read_order; it stays empty
// for a listing from the cache (whose entries may have changed since).
const Listing& ListHostDirectory(const std::string& host_directory,
                                 std::vector<HostDescription>* described = nullptr);
// The same listing, held for as long as the caller keeps it (a search that
// hands out its entries one by one), also when the cache lets it go.
std::shared_ptr<const Listing> SharedListing(const std::string& host_directory,
                                             std::vector<HostDescription>* described = nullptr);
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
