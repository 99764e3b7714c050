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
#include <memory>
#include <utility>

#include "platform/DosFiles.h"

namespace platform {

namespace {

struct FoundEntry {
    char name[13];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
};

// A search hands out its few prepared entries (one name, the label, "."
// and "..") and then the matches of a listing: no copy of the names, only
// a small description per entry.
struct Search {
    uint32_t id = 0;
    std::vector<FoundEntry> entries;
    size_t delivered = 0;
    std::shared_ptr<const dosfs::Listing> listing;
    // By listing entry, described at the search's start in the order the
    // host directory gave the names, as one snapshot (the host's caches
    // answer that order much faster than the scattered DOS order). Only
    // the entries marked described are listed: they match the mask and
    // the attributes, and exist.
    std::vector<dosfs::HostDescription> described;
    size_t remaining = 0;  // listing entries not looked at yet, from the end
};

// DOS has no call that ends a search, so abandoned searches are dropped
// oldest first once this many are open.
constexpr size_t kOpenSearches = 8;

struct FindState {
    std::list<Search> searches;
    uint32_t next_id = 1;
};
FindState finds;

FoundEntry MakeEntry(std::string_view name, const dosfs::HostDescription& d) {
    FoundEntry e{};
    std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), 12));
    e.attributes = d.attributes;
    e.time = d.time;
    e.date = d.date;
    e.size = d.size;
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
    const dosfs::HostDescription d = dosfs::DescribeHostStat(path.host_name, st);
    if (d.described && Wanted(d.attributes, attributes))
        search->entries.push_back(MakeEntry(path.last, d));
}

// The next entry of a search, prepared or from its listing; false when
// there is none.
bool NextEntry(Search& search, FoundEntry* out) {
    if (search.delivered < search.entries.size()) {
        *out = search.entries[search.delivered++];
        return true;
    }
    while (search.remaining > 0) {
        const size_t k = --search.remaining;
        const dosfs::HostDescription& d = search.described[k];
        if (!d.described) continue;
        *out = MakeEntry(search.listing->entries[k].dos, d);
        return true;
    }
    return false;
}

// Describes the listing's entries that match, in the host directory's
// order: the names are read one after another from the block they were
// stored in, in that order, and the entries are marked first in their own.
// A listing read for this search comes with its entries described already
// (fresh, in the same order).
void DescribeMatches(int dir, const char* fcb, uint8_t attributes,
                     const std::vector<dosfs::HostDescription>& fresh, Search* search) {
    const dosfs::Listing& listing = *search->listing;
    search->described.assign(listing.entries.size(), dosfs::HostDescription{});
    std::vector<dosfs::HostDescription>& described = search->described;
    const bool every_name = std::all_of(fcb, fcb + 11, [](char c) { return c == '?'; });
    if (!every_name) {
        for (size_t k = 0; k < listing.entries.size(); ++k)
            described[k].described = dosfs::FcbMatches(fcb, listing.entries[k].dos);
    }
    const bool from_listing = fresh.size() == listing.read_order.size();
    const char* host = listing.names.data();
    for (size_t i = 0; i < listing.read_order.size(); ++i) {
        const uint32_t k = listing.read_order[i];
        std::string_view name;
        if (!from_listing) {
            name = host;
            host += name.size() + 1;
        }
        if (!every_name && !described[k].described) continue;
        described[k].described = false;
        const dosfs::HostDescription d =
            from_listing ? fresh[i] : dosfs::DescribeHostEntry(dir, name);
        if (!d.described || !Wanted(d.attributes, attributes)) continue;
        described[k] = d;
    }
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
    std::vector<dosfs::HostDescription> fresh;
    std::shared_ptr<const dosfs::Listing> listing =
        dosfs::SharedListing(path.host_directory, &fresh);
    if (listing->error) return listing->error;
    const int dir = open(path.host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return kDosPathNotFound;
    if (!path.dos_directory.empty() && (attributes & kAttrDirectory)) {
        struct stat st {};
        if (fstat(dir, &st) == 0) {
            dosfs::HostDescription d = dosfs::DescribeHostStat(".", st);
            d.attributes = kAttrDirectory;
            for (const char* dot : {".", ".."}) {
                if (dosfs::FcbMatches(fcb, dot)) search->entries.push_back(MakeEntry(dot, d));
            }
        }
    }
    search->remaining = listing->entries.size();
    search->listing = std::move(listing);
    DescribeMatches(dir, fcb, attributes, fresh, search);
    close(dir);
    return kDosOk;
}

// Delivers the first entry; a search that may have more is kept for find
// next, the oldest of too many searches forgotten. False when it has none.
bool StartDelivery(Search&& search, DosFindData* found) {
    FoundEntry first;
    if (!NextEntry(search, &first)) return false;
    Deliver(first, found);
    if (search.delivered >= search.entries.size() && search.remaining == 0) return true;
    search.id = finds.next_id++;
    if (finds.next_id == 0) finds.next_id = 1;
    found->search_id = search.id;
    finds.searches.push_back(std::move(search));
    if (finds.searches.size() > kOpenSearches) finds.searches.pop_front();
    return true;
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
            search.entries.push_back(MakeEntry(label, {.attributes = kAttrVolume}));
    } else if (std::memchr(fcb, '?', sizeof fcb) == nullptr && path.last != "." &&
               path.last != "..") {
        FindOneName(path, attributes, &search);
    } else if (const uint16_t error = ListMatches(path, fcb, attributes, &search); error != 0) {
        return error;
    }
    return StartDelivery(std::move(search), found) ? kDosOk : kDosNoMoreFiles;
}

uint16_t DosFindNext(DosFindData* found) {
    auto it = std::find_if(finds.searches.begin(), finds.searches.end(),
                           [&](const Search& s) { return s.id != 0 && s.id == found->search_id; });
    if (it == finds.searches.end()) return kDosNoMoreFiles;
    FoundEntry next;
    if (!NextEntry(*it, &next)) {
        finds.searches.erase(it);
        found->search_id = 0;
        return kDosNoMoreFiles;
    }
    Deliver(next, found);
    return kDosOk;
}

}  // namespace platform
