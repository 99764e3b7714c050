// The cached host directory listings (DosListing.h). A listing reads the
// directory once; DosListingNames.h decides its DOS names.

#include "platform/DosListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/DosFiles.h"
#include "platform/DosListingNames.h"
#include "platform/DosNames.h"

namespace platform::dosfs {

namespace {

struct ListingCache {
    // Most recent first; a search that hands out a listing's entries keeps
    // its own hold on it (SharedListing).
    std::list<std::shared_ptr<Listing>> recent;
    // Every alias handed out in this run, by host directory. A name keeps
    // its alias while the run lasts, also when a sibling that arrives later
    // would have taken it in a fresh listing: the program may hold a path
    // through it (its current directory, a swap file's place).
    std::unordered_map<std::string, GivenAliases> given;
};
ListingCache cache;
constexpr size_t kCachedListings = 8;
// A change made within this long after a listing was read may leave the
// directory's time stamps as they were (coarse kernel clocks, file systems
// that keep whole or even seconds).
constexpr int64_t kRacyNs = 2000000000;

uint64_t listings_read = 0;

int64_t Nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool SameIdentity(const Listing& listing, const struct stat& st) {
    return listing.device == uint64_t(st.st_dev) && listing.inode == uint64_t(st.st_ino) &&
           listing.mtime_ns == Nanoseconds(st.st_mtim) &&
           listing.ctime_ns == Nanoseconds(st.st_ctim);
}

// The host names of a directory into one block of text, without "." and
// "..", and their offsets in the order the directory gives them, each
// described right after it is read when described is given. False, with
// the DOS error, when the directory cannot be read.
bool ReadHostNames(const std::string& directory, std::string* names, std::vector<uint32_t>* offsets,
                   std::vector<HostDescription>* described, uint16_t* error) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        *error = (errno == EACCES) ? kDosAccessDenied : kDosPathNotFound;
        return false;
    }
    // The directory's size in bytes is about what its names take; pages of
    // the reserve that the names do not fill cost nothing.
    struct stat st {};
    if (fstat(dirfd(dir), &st) == 0 && st.st_size > 0) {
        // Also room for as many entries as could fit, at some 16 bytes
        // each. Both up to a bound: a directory that once held many more
        // names keeps its size, and past the reserve the arrays grow as
        // they fill.
        const size_t size = std::min<size_t>(size_t(st.st_size), size_t(64) << 20);
        const size_t entries = std::min<size_t>(size / 16, size_t(1) << 20);
        names->reserve(size + 4096);
        offsets->reserve(entries);
        if (described) described->reserve(entries);
    }
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        const std::string_view name(n);
        offsets->push_back(uint32_t(names->size()));
        names->append(name);
        names->push_back('\0');
        if (described) described->push_back(DescribeHostEntry(dirfd(dir), name));
    }
    closedir(dir);
    return true;
}

void ReadListing(Listing* listing, std::vector<HostDescription>* described) {
    ++listings_read;
    listing->names.clear();
    listing->entries.clear();
    listing->read_order.clear();
    listing->error = 0;
    std::vector<uint32_t> offsets;
    if (!ReadHostNames(listing->host_directory, &listing->names, &offsets, described,
                       &listing->error))
        return;
    NameHostEntries(listing->names, offsets, cache.given[listing->host_directory],
                    &listing->entries);
    listing->read_order = std::move(offsets);
}

}  // namespace

const HostEntry* Listing::FindDos(std::string_view dos_name) const {
    const auto it = std::lower_bound(
        entries.begin(), entries.end(), dos_name,
        [](const HostEntry& e, std::string_view name) { return DosOrderLess(e.dos, name); });
    return it != entries.end() && std::string_view(it->dos) == dos_name ? &*it : nullptr;
}

HostDescription DescribeHostEntry(int dir, std::string_view name) {
    struct stat st {};
    if (fstatat(dir, name.data(), &st, 0) != 0) return {};
    return DescribeHostStat(name, st);
}

HostDescription DescribeHostStat(std::string_view host_name, const struct stat& st) {
    HostDescription description;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return description;
    description.attributes = AttributesOf(host_name, st.st_mode, st.st_uid, st.st_gid);
    PackDosTime(st.st_mtim.tv_sec, &description.date, &description.time);
    description.size =
        S_ISDIR(st.st_mode) ? 0 : uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFF));
    description.described = true;
    return description;
}

const Listing& ListHostDirectory(const std::string& host_directory,
                                 std::vector<HostDescription>* described) {
    if (described) described->clear();
    struct stat st {};
    const bool exists = stat(host_directory.c_str(), &st) == 0;
    for (auto it = cache.recent.begin(); it != cache.recent.end(); ++it) {
        if ((*it)->host_directory != host_directory) continue;
        if (exists && (*it)->error == 0 && SameIdentity(**it, st)) {
            cache.recent.splice(cache.recent.begin(), cache.recent, it);
            return *cache.recent.front();
        }
        cache.recent.erase(it);
        break;
    }
    cache.recent.push_front(std::make_shared<Listing>());
    Listing& listing = *cache.recent.front();
    listing.host_directory = host_directory;
    if (exists) {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.mtime_ns = Nanoseconds(st.st_mtim);
        listing.ctime_ns = Nanoseconds(st.st_ctim);
        listing.racy = Nanoseconds(now) - std::max(listing.mtime_ns, listing.ctime_ns) < kRacyNs;
    }
    ReadListing(&listing, described);
    if (cache.recent.size() > kCachedListings) cache.recent.pop_back();
    return listing;
}

void ForgetListing(const std::string& host_directory) {
    cache.recent.remove_if(
        [&](const std::shared_ptr<Listing>& l) { return l->host_directory == host_directory; });
}

void ForgetAllListings() {
    cache.recent.clear();
    cache.given.clear();
}

std::shared_ptr<const Listing> SharedListing(const std::string& host_directory,
                                             std::vector<HostDescription>* described) {
    ListHostDirectory(host_directory, described);
    return cache.recent.front();
}

const Listing* ValidCachedListing(const std::string& host_directory) {
    struct stat st {};
    if (stat(host_directory.c_str(), &st) != 0) return nullptr;
    for (const std::shared_ptr<Listing>& held : cache.recent) {
        const Listing& listing = *held;
        if (listing.host_directory == host_directory)
            return listing.error == 0 && SameIdentity(listing, st) ? &listing : nullptr;
    }
    return nullptr;
}

std::string FindHostNameBySpelling(const std::string& host_directory, const std::string& dos_name) {
    // The upper-case spelling comes first in byte order of all the
    // spellings that differ only in case, so where it exists it is the one
    // that owns the 8.3 name.
    const std::string upper = Cp852ToUtf8(dos_name);
    std::string lower = upper;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    struct stat st {};
    const std::string base = host_directory.empty() || host_directory.back() != '/'
                                 ? host_directory + "/"
                                 : host_directory;
    if (lstat((base + upper).c_str(), &st) == 0) return upper;
    if (lower != upper && lstat((base + lower).c_str(), &st) == 0) return lower;
    return {};
}

std::string FindHostName(const std::string& host_directory, const std::string& dos_name) {
    // A listing that is still valid answers, so a name means what find
    // first showed. Without one, the name's own spellings are tried with a
    // plain stat, and only a name found under neither (an alias, a mixed-
    // case spelling, or no file at all) costs a listing, which is cached.
    if (const Listing* listing = ValidCachedListing(host_directory)) {
        if (const HostEntry* entry = listing->FindDos(dos_name)) return listing->Host(*entry);
        if (!listing->racy) return {};
    } else if (std::string host = FindHostNameBySpelling(host_directory, dos_name); !host.empty()) {
        return host;
    }
    // A directory changed by someone else within one tick of the file
    // system's clock keeps its time stamps; a listing read that soon after
    // the directory's last change is read again before a miss counts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Listing& listing = ListHostDirectory(host_directory);
        if (const HostEntry* entry = listing.FindDos(dos_name)) return listing.Host(*entry);
        if (!listing.racy) break;
        if (attempt == 0) ForgetListing(host_directory);
    }
    return {};
}

}  // namespace platform::dosfs

namespace platform {

uint64_t DosDirectoryListingsRead() { return dosfs::listings_read; }

}  // namespace platform
