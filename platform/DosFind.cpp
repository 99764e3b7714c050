// Find first / find next (int 21h 4Eh / 4Fh).
//
// Find first of a single name finds it as an open does, by its spellings
// and only for an alias through the directory's listing. A search with
// wildcards takes a snapshot of the matching entries; find next hands them
// out one by one: "." and ".." first, as DOS does, then the others in
// descending list order (extension, then name). The directory reader sorts
// what it gets with a finger search that restarts at the first entry after
// an insertion at the end, so ascending input would cost a walk over the
// whole list per entry, while descending input costs a step or two.
//
// Attribute rules as in DOS: read-only and archived files always match;
// hidden, system and directory entries only when the mask has their bit; a
// mask of exactly 08h asks for the volume label alone. "." and ".." exist
// only in directories below the root. Entries the host cannot describe (a
// dangling symbolic link, a link loop) and entries that are neither files
// nor directories (FIFOs, devices, sockets) are not listed.

#include "platform/DosFind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "platform/DosFiles.h"

namespace platform {

namespace {

struct FoundEntry {
    char name[13];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
};

struct Search {
    uint32_t id = 0;
    std::vector<FoundEntry> entries;
};

// DOS has no call that ends a search, so abandoned searches are dropped
// oldest first once this many are open.
constexpr size_t kOpenSearches = 8;

struct FindState {
    std::list<Search> searches;
    uint32_t next_id = 1;
};
FindState finds;

FoundEntry MakeEntry(const std::string& name, uint8_t attributes, const struct stat* st) {
    FoundEntry e{};
    std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), 12));
    e.attributes = attributes;
    if (st) {
        dosfs::PackDosTime(st->st_mtim.tv_sec, &e.date, &e.time);
        e.size = S_ISDIR(st->st_mode)
                     ? 0
                     : uint32_t(std::min<uint64_t>(uint64_t(st->st_size), 0xFFFFFFFF));
    }
    return e;
}

void Deliver(const FoundEntry& e, DosFindData* found) {
    std::memcpy(found->name, e.name, sizeof found->name);
    found->attributes = e.attributes;
    found->time = e.time;
    found->date = e.date;
    found->size = e.size;
}

}  // namespace

namespace dosfs {
void ForgetAllSearches() { finds = FindState(); }
}  // namespace dosfs

namespace {

// Whether an entry of these attributes is found by a search for the given
// ones: directories and hidden entries only when asked for.
bool Wanted(uint8_t attr, uint8_t attributes) {
    return (!(attr & kAttrDirectory) || (attributes & kAttrDirectory)) &&
           (!(attr & kAttrHidden) || (attributes & kAttrHidden));
}

// One name without wildcards: found as an open finds it, without listing
// the directory unless the name is an alias. As in a listing, a link is
// described by what it points to.
void FindOneName(const dosfs::ResolvedPath& path, uint8_t attributes, Search* search) {
    if (path.host_name.empty()) return;
    struct stat st {};
    if (stat(path.HostPath().c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    const uint8_t attr = dosfs::AttributesOf(path.host_name, st.st_mode, st.st_uid, st.st_gid);
    if (Wanted(attr, attributes)) search->entries.push_back(MakeEntry(path.last, attr, &st));
}

// Every entry of the directory that matches: "." and ".." first (below the
// root, when directories are asked for), then the listing's entries.
uint16_t ListMatches(const dosfs::ResolvedPath& path, const char* fcb, uint8_t attributes,
                     Search* search) {
    // A search must see every entry: a listing read so soon after the
    // directory's last change that a later change may not show in its time
    // stamps is read again.
    if (const dosfs::Listing* cached = dosfs::ValidCachedListing(path.host_directory);
        cached != nullptr && cached->racy) {
        dosfs::ForgetListing(path.host_directory);
    }
    const dosfs::Listing& listing = dosfs::ListHostDirectory(path.host_directory);
    if (listing.error) return listing.error;
    const int dir = open(path.host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return kDosPathNotFound;
    std::vector<FoundEntry> dots;
    if (!path.dos_directory.empty() && (attributes & kAttrDirectory)) {
        struct stat st {};
        if (fstat(dir, &st) == 0) {
            for (const char* dot : {".", ".."}) {
                if (dosfs::FcbMatches(fcb, dot))
                    dots.push_back(MakeEntry(dot, kAttrDirectory, &st));
            }
        }
    }
    search->entries = dots;
    search->entries.reserve(listing.entries.size() + dots.size());
    for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
        const dosfs::HostEntry& entry = *it;
        if (!dosfs::FcbMatches(fcb, entry.dos)) continue;
        const char* host = listing.Host(entry);
        struct stat st {};
        if (fstatat(dir, host, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        const uint8_t attr = dosfs::AttributesOf(host, st.st_mode, st.st_uid, st.st_gid);
        if (!Wanted(attr, attributes)) continue;
        search->entries.push_back(MakeEntry(entry.dos, attr, &st));
    }
    close(dir);
    return kDosOk;
}

// Delivers the first entry; a search with more is kept for find next, the
// oldest of too many searches forgotten.
void StartDelivery(Search&& search, DosFindData* found) {
    Deliver(search.entries[0], found);
    if (search.entries.size() <= 1) return;
    search.id = finds.next_id++;
    if (finds.next_id == 0) finds.next_id = 1;
    found->search_id = search.id;
    found->position = 1;
    finds.searches.push_back(std::move(search));
    if (finds.searches.size() > kOpenSearches) finds.searches.pop_front();
}

}  // namespace

uint16_t DosFindFirst(const char* pattern, uint8_t attributes, DosFindData* found) {
    found->search_id = 0;
    dosfs::ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(pattern, true, &path)) return error;
    if (path.last.empty()) return kDosNoMoreFiles;
    char fcb[11];
    dosfs::MaskToFcb(path.last, fcb);

    Search search;
    if (attributes == kAttrVolume) {
        const std::string label = dosfs::DriveLabel(path.drive);
        if (!label.empty() && dosfs::FcbMatches(fcb, label))
            search.entries.push_back(MakeEntry(label, kAttrVolume, nullptr));
    } else if (std::memchr(fcb, '?', sizeof fcb) == nullptr && path.last != "." &&
               path.last != "..") {
        FindOneName(path, attributes, &search);
    } else if (const uint16_t error = ListMatches(path, fcb, attributes, &search); error != 0) {
        return error;
    }
    if (search.entries.empty()) return kDosNoMoreFiles;
    StartDelivery(std::move(search), found);
    return kDosOk;
}

uint16_t DosFindNext(DosFindData* found) {
    auto it = std::find_if(finds.searches.begin(), finds.searches.end(),
                           [&](const Search& s) { return s.id != 0 && s.id == found->search_id; });
    if (it == finds.searches.end()) return kDosNoMoreFiles;
    if (found->position >= it->entries.size()) {
        finds.searches.erase(it);
        found->search_id = 0;
        return kDosNoMoreFiles;
    }
    Deliver(it->entries[found->position++], found);
    if (found->position >= it->entries.size()) {
        finds.searches.erase(it);
        found->search_id = 0;
    }
    return kDosOk;
}

}  // namespace platform
