// The cached host directory listings and their DOS names (DosListing.h).
//
// A listing reads the directory once and gives each host name its DOS
// name: its own valid 8.3 name first (of names that differ only in case,
// the first in byte order keeps it), then an alias handed out earlier in
// the run, then a new alias with the first free ~N, numbered in byte order
// of the host names. The names are decided with sorted arrays, one pass
// over the names each, and only what competes is sorted, never the whole
// directory by its host names: the claims on exact names and kept aliases,
// so that the first claimant wins, and the new aliases by their base, each
// base counting its own ~N past the names taken. Aliases of different bases can meet only when a
// long ~N cuts a base short ("AB1234~10" from "AB1234" and "AB123X"); a listing where that happens
// is decided again name by name with a set of taken names.

#include "platform/DosListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/DosFiles.h"
#include "platform/DosNames.h"

namespace platform::dosfs {

namespace {

// Aliases handed out in this run in one host directory, sorted by host name.
struct GivenAliases {
    std::string names;  // host names, each ended by a NUL
    struct Alias {
        uint32_t host = 0;  // offset in names
        std::array<char, 16> dos{};
    };
    std::vector<Alias> aliases;
};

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

// A canonical DOS name padded with NULs to 16 bytes, so that two of them
// compare as two big-endian words: in the byte order of strcmp, without
// calling it (the sorts of a big directory make millions of comparisons).
using DosName = std::array<char, 16>;

uint64_t Word(const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}
// -1, 0 or 1 as a is before, equal to or after b, byte by byte unsigned.
int Compare16(const char* a, const char* b) {
    const uint64_t a0 = Word(a), b0 = Word(b);
    if (a0 != b0) return a0 < b0 ? -1 : 1;
    const uint64_t a1 = Word(a + 8), b1 = Word(b + 8);
    return a1 < b1 ? -1 : a1 > b1 ? 1 : 0;
}

DosName MakeDosName(std::string_view name) {
    DosName out{};
    std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 12));
    return out;
}
bool NameLess(const DosName& a, const DosName& b) { return Compare16(a.data(), b.data()) < 0; }

bool SameIdentity(const Listing& listing, const struct stat& st) {
    return listing.device == uint64_t(st.st_dev) && listing.inode == uint64_t(st.st_ino) &&
           listing.mtime_ns == int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec &&
           listing.ctime_ns == int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The host names of a directory into one block of text, without "." and
// "..", and their offsets in the order the directory gives them. False,
// with the DOS error, when the directory cannot be read.
bool ReadHostNames(const std::string& directory, std::string* names, std::vector<uint32_t>* offsets,
                   uint16_t* error) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        *error = (errno == EACCES) ? kDosAccessDenied : kDosPathNotFound;
        return false;
    }
    // The directory's size in bytes is about what its names take; pages of
    // the reserve that the names do not fill cost nothing.
    struct stat st {};
    if (fstat(dirfd(dir), &st) == 0 && st.st_size > 0) names->reserve(size_t(st.st_size) + 4096);
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        offsets->push_back(uint32_t(names->size()));
        names->append(n);
        names->push_back('\0');
    }
    closedir(dir);
    return true;
}

// The code page 852 form of a host name; printable ASCII stands for itself.
std::string Cp852Of(const char* host, bool* exact) {
    const char* p = host;
    while (*p >= 0x20 && *p < 0x7F) ++p;
    if (*p == 0) {
        *exact = true;
        return std::string(host, size_t(p - host));
    }
    return HostNameToCp852(host, exact);
}

// Whether a host name is printable ASCII, so its own code page 852 form,
// and too long for an 8.3 name: the long names of a big directory are
// passed over without a copy.
bool PlainAndLong(const char* host) {
    size_t n = 0;
    while (host[n] >= 0x20 && host[n] < 0x7F) ++n;
    return host[n] == 0 && n > 12;
}

// The two parts of a new alias: two characters of the name and the hash
// digits, and the extension's first three characters.
void AliasBase(const char* host, std::string* base, std::string* ext) {
    bool exact = false;
    std::string cp = Cp852Of(host, &exact);
    const size_t start = cp.find_first_not_of('.');
    cp.erase(0, start == std::string::npos ? cp.size() : start);
    const size_t dot = cp.rfind('.');
    *base = AliasPart(
        dot == std::string::npos ? std::string_view(cp) : std::string_view(cp).substr(0, dot), 8);
    *ext = dot == std::string::npos ? std::string()
                                    : AliasPart(std::string_view(cp).substr(dot + 1), 3);
    if (base->empty()) *base = "_";
    *base = base->substr(0, 2) + HashDigits(host);
}

std::string AliasWithNumber(const std::string& base, const std::string& ext, unsigned n) {
    const std::string suffix = "~" + std::to_string(n);
    std::string alias = base.substr(0, 8 - std::min<size_t>(suffix.size(), 7)) + suffix;
    if (!ext.empty()) alias += "." + ext;
    return alias;
}

// A claim of a host name (its place in the listing and its text) on a DOS
// name; of equal claims the first host name in byte order wins.
// The DOS name is kept as its two words (a canonical name's last four
// bytes are NULs), so that sorting the claims of a big directory compares
// numbers.
struct Claim {
    uint64_t high;
    uint32_t low;
    uint32_t index;
    const char* host;
    Claim(const DosName& dos, uint32_t i, const char* h)
        : high(Word(dos.data())), low(uint32_t(Word(dos.data() + 8) >> 32)), index(i), host(h) {}
    DosName Dos() const {
        const uint64_t words[2] = {__builtin_bswap64(high), __builtin_bswap64(uint64_t(low) << 32)};
        DosName name;
        std::memcpy(name.data(), words, sizeof words);
        return name;
    }
    bool SameDos(const Claim& other) const { return high == other.high && low == other.low; }
    bool operator<(const Claim& other) const {
        if (high != other.high) return high < other.high;
        if (low != other.low) return low < other.low;
        return std::strcmp(host, other.host) < 0;
    }
};

// Gives the winners of the claims their names, unless taken; adds them to taken.
void Grant(std::vector<Claim>& claims, std::vector<DosName>& taken, std::vector<DosName>& dos) {
    std::sort(claims.begin(), claims.end());
    const size_t old_taken = taken.size();
    for (size_t i = 0; i < claims.size(); ++i) {
        if (i > 0 && claims[i].SameDos(claims[i - 1])) continue;
        const DosName name = claims[i].Dos();
        if (std::binary_search(taken.begin(), taken.begin() + long(old_taken), name, NameLess))
            continue;
        dos[claims[i].index] = name;
        taken.push_back(name);
    }
    std::inplace_merge(taken.begin(), taken.begin() + long(old_taken), taken.end(), NameLess);
}

// The aliases kept from earlier listings, looked up in the sorted block.
void ClaimKeptAliases(const std::string& names, const std::vector<uint32_t>& offsets,
                      const GivenAliases& given, const std::vector<DosName>& dos,
                      std::vector<Claim>* claims) {
    if (given.aliases.empty()) return;
    const char* text = given.names.data();
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (dos[i][0] != 0) continue;
        const char* host = names.data() + offsets[i];
        const auto it = std::lower_bound(given.aliases.begin(), given.aliases.end(), host,
                                         [text](const GivenAliases::Alias& a, const char* h) {
                                             return std::strcmp(text + a.host, h) < 0;
                                         });
        if (it != given.aliases.end() && std::strcmp(text + it->host, host) == 0)
            claims->emplace_back(it->dos, uint32_t(i), host);
    }
}

// New aliases, base by base in byte order of the host names. False when
// aliases of two bases came out alike: the caller decides name by name.
bool GiveNewAliases(const std::string& names, const std::vector<uint32_t>& offsets,
                    const std::vector<DosName>& taken, std::vector<DosName>& dos,
                    std::vector<uint32_t>* fresh) {
    // The base and the extension as one key "BASE.EXT" (at most 10 bytes).
    struct Wanted {
        DosName key;
        uint32_t index;
        const char* host;
    };
    std::vector<Wanted> wanted;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (dos[i][0] != 0) continue;
        std::string base, ext;
        AliasBase(names.data() + offsets[i], &base, &ext);
        wanted.push_back({MakeDosName(base + "." + ext), uint32_t(i), names.data() + offsets[i]});
    }
    std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
        const int c = Compare16(a.key.data(), b.key.data());
        return c != 0 ? c < 0 : std::strcmp(a.host, b.host) < 0;
    });
    std::vector<DosName> made;
    made.reserve(wanted.size());
    unsigned n = 1;
    std::string base, ext;
    for (size_t w = 0; w < wanted.size(); ++w) {
        if (w == 0 || wanted[w].key != wanted[w - 1].key) {
            n = 1;
            const std::string_view key = wanted[w].key.data();
            const size_t dot = key.find('.');
            base.assign(key.substr(0, dot));
            ext.assign(key.substr(dot + 1));
        }
        for (;; ++n) {
            const DosName alias = MakeDosName(AliasWithNumber(base, ext, n));
            if (std::binary_search(taken.begin(), taken.end(), alias, NameLess)) continue;
            dos[wanted[w].index] = alias;
            made.push_back(alias);
            fresh->push_back(wanted[w].index);
            ++n;
            break;
        }
    }
    std::sort(made.begin(), made.end(), NameLess);
    return std::adjacent_find(made.begin(), made.end()) == made.end();
}

// The same decisions name by name with a set of taken names, for a listing
// where aliases of two bases met.
void GiveNamesOneByOne(const std::string& names, const std::vector<uint32_t>& offsets,
                       const GivenAliases& given, std::vector<DosName>& dos,
                       std::vector<uint32_t>* fresh) {
    std::unordered_set<std::string> taken;
    std::fill(dos.begin(), dos.end(), DosName{});
    fresh->clear();
    std::vector<uint32_t> order(offsets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    const char* text = names.data();
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::strcmp(text + offsets[a], text + offsets[b]) < 0;
    });
    for (const uint32_t i : order) {
        bool exact = false;
        const std::string cp = Cp852Of(names.data() + offsets[i], &exact);
        if (!exact) continue;
        const std::string candidate = ExactDosName(cp);
        if (!candidate.empty() && taken.insert(candidate).second) dos[i] = MakeDosName(candidate);
    }
    std::vector<Claim> kept;
    ClaimKeptAliases(names, offsets, given, dos, &kept);
    std::sort(kept.begin(), kept.end(),
              [](const Claim& a, const Claim& b) { return std::strcmp(a.host, b.host) < 0; });
    for (const Claim& claim : kept) {
        const DosName name = claim.Dos();
        if (taken.insert(name.data()).second) dos[claim.index] = name;
    }
    std::unordered_map<std::string, unsigned> next_number;
    for (const uint32_t i : order) {
        if (dos[i][0] != 0) continue;
        std::string base, ext;
        AliasBase(names.data() + offsets[i], &base, &ext);
        unsigned& n = next_number[base + "." + ext];
        if (n == 0) n = 1;
        for (;; ++n) {
            const std::string alias = AliasWithNumber(base, ext, n);
            if (taken.insert(alias).second) {
                dos[i] = MakeDosName(alias);
                fresh->push_back(uint32_t(i));
                ++n;
                break;
            }
        }
    }
}

// Adds the new aliases to the ones given in this directory.
void RememberAliases(const std::string& names, const std::vector<uint32_t>& offsets,
                     const std::vector<DosName>& dos, const std::vector<uint32_t>& fresh,
                     GivenAliases& given) {
    if (fresh.empty()) return;
    GivenAliases merged;
    merged.names.reserve(given.names.size() + fresh.size() * 24);
    merged.aliases.reserve(given.aliases.size() + fresh.size());
    // Both lists are in byte order of the host names: one merge.
    size_t g = 0, f = 0;
    const auto add = [&](const char* host, const DosName& alias) {
        merged.aliases.push_back({uint32_t(merged.names.size()), alias});
        merged.names.append(host);
        merged.names.push_back('\0');
    };
    while (g < given.aliases.size() || f < fresh.size()) {
        const char* old_host =
            g < given.aliases.size() ? given.names.data() + given.aliases[g].host : nullptr;
        const char* new_host = f < fresh.size() ? names.data() + offsets[fresh[f]] : nullptr;
        const int c = !old_host ? 1 : !new_host ? -1 : std::strcmp(old_host, new_host);
        if (c < 0) {
            add(old_host, given.aliases[g++].dos);
        } else {
            add(new_host, dos[fresh[f++]]);
            if (c == 0) ++g;  // a name given an alias again takes its new one
        }
    }
    given = std::move(merged);
}

// The DOS order as one key compared byte by byte, unsigned: the extension,
// then the name, each padded with NULs, so that a shorter text comes before
// a longer one it begins.
DosName OrderKey(const DosName& name) {
    DosName key{};
    const char* dot = std::strchr(name.data(), '.');
    const size_t base = dot ? size_t(dot - name.data()) : std::strlen(name.data());
    if (dot) std::memcpy(key.data(), dot + 1, std::min<size_t>(std::strlen(dot + 1), 3));
    std::memcpy(key.data() + 3, name.data(), std::min<size_t>(base, 8));
    return key;
}

// The DOS name back from its order key's two numbers (see ReadListing):
// the name's part, then a dot and the extension when it has one.
void NameOfOrder(uint64_t high, uint64_t low, char out[13]) {
    DosName key{};
    const uint64_t words[2] = {__builtin_bswap64(high), __builtin_bswap64((low >> 32) << 40)};
    std::memcpy(key.data(), words, sizeof words);
    size_t n = 0;
    for (size_t i = 3; i < 11 && key[i] != 0; ++i) out[n++] = key[i];
    if (key[0] != 0) {
        out[n++] = '.';
        for (size_t i = 0; i < 3 && key[i] != 0; ++i) out[n++] = key[i];
    }
    std::fill(out + n, out + 13, '\0');
}

void ReadListing(Listing* listing) {
    ++listings_read;
    listing->names.clear();
    listing->entries.clear();
    listing->read_order.clear();
    listing->error = 0;
    std::vector<uint32_t> offsets;
    if (!ReadHostNames(listing->host_directory, &listing->names, &offsets, &listing->error)) return;
    const std::string& names = listing->names;
    GivenAliases& given = cache.given[listing->host_directory];

    std::vector<DosName> dos(offsets.size());
    std::vector<DosName> taken;
    std::vector<Claim> claims;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (PlainAndLong(names.data() + offsets[i])) continue;
        bool exact = false;
        const std::string cp = Cp852Of(names.data() + offsets[i], &exact);
        if (!exact) continue;
        const std::string candidate = ExactDosName(cp);
        if (!candidate.empty())
            claims.emplace_back(MakeDosName(candidate), uint32_t(i), names.data() + offsets[i]);
    }
    Grant(claims, taken, dos);
    claims.clear();
    ClaimKeptAliases(names, offsets, given, dos, &claims);
    Grant(claims, taken, dos);
    std::vector<Claim>().swap(claims);
    std::vector<uint32_t> fresh;
    if (!GiveNewAliases(names, offsets, taken, dos, &fresh))
        GiveNamesOneByOne(names, offsets, given, dos, &fresh);
    std::sort(fresh.begin(), fresh.end(), [&](uint32_t a, uint32_t b) {
        return std::strcmp(names.data() + offsets[a], names.data() + offsets[b]) < 0;
    });
    RememberAliases(names, offsets, dos, fresh, given);
    // What is left needs only the names: the arrays of the decisions go
    // before the order's, which holds each name again in its key.
    std::vector<uint32_t>().swap(fresh);
    std::vector<DosName>().swap(taken);

    // The order key as two numbers: its first eight bytes, and its last
    // three above the entry's index (DOS names are unique, so the index
    // never decides), compared without a byte swap per comparison.
    struct Ordered {
        uint64_t high, low;
        uint32_t Index() const { return uint32_t(low); }
        bool operator<(const Ordered& other) const {
            return high != other.high ? high < other.high : low < other.low;
        }
    };
    std::vector<Ordered> order(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const DosName key = OrderKey(dos[i]);
        order[i] = {Word(key.data()), ((Word(key.data() + 8) >> 8) & 0x00FFFFFF00000000) | i};
    }
    std::vector<DosName>().swap(dos);
    std::sort(order.begin(), order.end());
    // Each name's offset, once taken, is replaced by its entry's place: the
    // offsets become the read order without a second array.
    listing->entries.resize(offsets.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t i = order[k].Index();
        HostEntry& entry = listing->entries[k];
        entry.host = offsets[i];
        NameOfOrder(order[k].high, order[k].low, entry.dos);
        offsets[i] = uint32_t(k);
    }
    listing->read_order = std::move(offsets);
}

}  // namespace

const HostEntry* Listing::FindDos(std::string_view dos_name) const {
    const auto it = std::lower_bound(
        entries.begin(), entries.end(), dos_name,
        [](const HostEntry& e, std::string_view name) { return DosOrderLess(e.dos, name); });
    return it != entries.end() && std::string_view(it->dos) == dos_name ? &*it : nullptr;
}

const Listing& ListHostDirectory(const std::string& host_directory) {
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
        const int64_t read_ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        listing.ctime_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        listing.racy = read_ns - std::max(listing.mtime_ns, listing.ctime_ns) < kRacyNs;
    }
    ReadListing(&listing);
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

std::shared_ptr<const Listing> SharedListing(const std::string& host_directory) {
    ListHostDirectory(host_directory);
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
