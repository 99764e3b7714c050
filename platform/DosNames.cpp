// 8.3 names: how DOS spells a name the program gives, how a host name looks
// to DOS, the aliases of host names that have no valid 8.3 form, and the
// wildcard rules of find first.
//
// Aliases must stay the same while the program runs, also when other
// programs add or remove files beside them: a remembered file name or the
// swap directory must never come to mean another file. So an alias depends
// on its own host name only: up to two readable characters, four hex digits
// of a hash of the whole host name, "~1" and the first three characters of
// the extension ("Long File Name.text" -> "LOhhhh~1.TEX"). Only names whose
// aliases collide are numbered ~2, ~3 ... in byte order of their host names.
// A valid 8.3 name stands for itself; of host names that differ only in
// case, the first in byte order keeps it and the others get aliases.

#include "platform/DosNames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <list>
#include <unordered_set>

#include "platform/Cp852.h"
#include "platform/DosFiles.h"

namespace platform::dosfs {

namespace {

// The Unicode upper case of the Latin letters that code page 852 holds.
char32_t UpperUnicode(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // Latin Extended-A pairs: even code upper case, except in the ranges
    // 0139h..0148h and 0179h..017Eh where the odd code is upper case.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
}

struct UpperTable {
    uint8_t map[256];
    UpperTable() {
        for (int b = 0; b < 256; ++b) {
            const char32_t upper = UpperUnicode(platform::Cp852ToUnicode(uint8_t(b)));
            uint8_t out = uint8_t(b);
            if (!platform::UnicodeToCp852(upper, &out)) out = uint8_t(b);
            map[b] = out;
        }
    }
};
const UpperTable kUpper;

bool ValidNameByte(uint8_t b, bool allow_wildcards) {
    if (b >= 0x80) return b != 0xFF;  // FFh is the no-break space
    if (b >= '0' && b <= '9') return true;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
    if (allow_wildcards && (b == '*' || b == '?')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(char(b)) != std::string_view::npos;
}

bool ValidPart(std::string_view part, bool allow_wildcards) {
    for (char c : part) {
        if (!ValidNameByte(uint8_t(c), allow_wildcards)) return false;
    }
    return true;
}

// The valid 8.3 form of a host name converted to code page 852, or empty.
std::string ExactDosName(const std::string& cp852) {
    if (cp852.empty() || cp852[0] == '.') return {};
    const size_t dot = cp852.find('.');
    std::string_view name = cp852, ext;
    if (dot != std::string::npos) {
        name = std::string_view(cp852).substr(0, dot);
        ext = std::string_view(cp852).substr(dot + 1);
        if (ext.empty() || ext.find('.') != std::string_view::npos) return {};
    }
    if (name.empty() || name.size() > 8 || ext.size() > 3) return {};
    if (!ValidPart(name, false) || !ValidPart(ext, false)) return {};
    return UpperCp852(cp852);
}

// Characters an alias keeps: valid ones upper-cased, others as "_"; spaces
// and dots are dropped as DOS does in short names.
std::string AliasPart(std::string_view part, size_t limit) {
    std::string out;
    for (char c : part) {
        if (out.size() >= limit) break;
        if (c == ' ' || c == '.') continue;
        out.push_back(ValidNameByte(uint8_t(c), false) ? char(UpperCp852(uint8_t(c))) : '_');
    }
    return out;
}

// Four hex digits of a hash (FNV-1a folded to 16 bits) of a host name.
std::string HashDigits(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    const uint16_t folded = uint16_t(hash ^ (hash >> 16));
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(folded >> shift) & 15]);
    return out;
}

struct ListingCache {
    std::list<Listing> recent;  // most recent first
    // Every alias handed out in this run, by host directory and host name.
    // A name keeps its alias while the run lasts, also when a sibling that
    // arrives later would have taken it in a fresh listing: the program may
    // hold a path through it (its current directory, a swap file's place).
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> given;
};
ListingCache cache;
constexpr size_t kCachedListings = 8;
// A change made within this long after a listing was read may leave the
// directory's time stamps as they were (coarse kernel clocks, file systems
// that keep whole or even seconds).
constexpr int64_t kRacyNs = 2000000000;

bool SameIdentity(const Listing& listing, const struct stat& st) {
    return listing.device == uint64_t(st.st_dev) && listing.inode == uint64_t(st.st_ino) &&
           listing.mtime_ns == int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec &&
           listing.ctime_ns == int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

uint64_t listings_read = 0;

// The host names of a directory, sorted, without "." and "..". False,
// with the DOS error, when the directory cannot be read.
bool ReadHostNames(const std::string& directory, std::vector<std::string>* names, uint16_t* error) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        *error = (errno == EACCES) ? kDosAccessDenied : kDosPathNotFound;
        return false;
    }
    while (const dirent* d = readdir(dir)) {
        const std::string_view n = d->d_name;
        if (n == "." || n == "..") continue;
        names->emplace_back(n);
    }
    closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

// The DOS names being handed out in one listing, and the ones taken.
struct NameAssignment {
    std::vector<std::string> dos;  // per host name; empty = none yet
    std::unordered_set<std::string> taken;
};

// Names that are valid 8.3 names in code page 852 keep them.
void GiveExactNames(const std::vector<std::string>& names, NameAssignment& a) {
    for (size_t i = 0; i < names.size(); ++i) {
        bool exact = false;
        const std::string cp = HostNameToCp852(names[i], &exact);
        if (!exact) continue;
        std::string candidate = ExactDosName(cp);
        if (!candidate.empty() && a.taken.insert(candidate).second) a.dos[i] = std::move(candidate);
    }
}

// Aliases given earlier in the run come next, before any new one.
void GiveKeptAliases(const std::vector<std::string>& names,
                     const std::unordered_map<std::string, std::string>& given, NameAssignment& a) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (!a.dos[i].empty()) continue;
        const auto it = given.find(names[i]);
        if (it != given.end() && a.taken.insert(it->second).second) a.dos[i] = it->second;
    }
}

// A new alias for every other name: two characters of the name, hash
// digits and ~N, with the first free N. The next number to try is kept for
// each alias base, so that a directory of many similar names does not
// search from ~1 every time.
void GiveNewAliases(const std::vector<std::string>& names,
                    std::unordered_map<std::string, std::string>& given, NameAssignment& a) {
    std::unordered_map<std::string, unsigned> next_number;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!a.dos[i].empty()) continue;
        bool exact = false;
        std::string cp = HostNameToCp852(names[i], &exact);
        const size_t start = cp.find_first_not_of('.');
        cp.erase(0, start == std::string::npos ? cp.size() : start);
        const size_t dot = cp.rfind('.');
        std::string base = AliasPart(
            dot == std::string::npos ? std::string_view(cp) : std::string_view(cp).substr(0, dot),
            8);
        const std::string ext = dot == std::string::npos
                                    ? std::string()
                                    : AliasPart(std::string_view(cp).substr(dot + 1), 3);
        if (base.empty()) base = "_";
        base = base.substr(0, 2) + HashDigits(names[i]);
        const std::string key = base + "." + ext;
        unsigned& n = next_number[key];
        if (n == 0) n = 1;
        for (;; ++n) {
            const std::string suffix = "~" + std::to_string(n);
            std::string candidate = base.substr(0, 8 - std::min<size_t>(suffix.size(), 7)) + suffix;
            if (!ext.empty()) candidate += "." + ext;
            if (a.taken.insert(candidate).second) {
                given[names[i]] = candidate;
                a.dos[i] = std::move(candidate);
                ++n;
                break;
            }
        }
    }
}

void ReadListing(Listing* listing) {
    ++listings_read;
    listing->entries.clear();
    listing->by_dos.clear();
    listing->error = 0;
    std::vector<std::string> names;
    if (!ReadHostNames(listing->host_directory, &names, &listing->error)) return;

    NameAssignment assigned;
    assigned.dos.resize(names.size());
    assigned.taken.reserve(names.size() * 2);
    GiveExactNames(names, assigned);
    auto& given = cache.given[listing->host_directory];
    GiveKeptAliases(names, given, assigned);
    GiveNewAliases(names, given, assigned);

    listing->entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        listing->entries.push_back({std::move(names[i]), std::move(assigned.dos[i])});
    }
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return DosOrderLess(a.dos, b.dos); });
    listing->by_dos.reserve(listing->entries.size());
    for (size_t i = 0; i < listing->entries.size(); ++i)
        listing->by_dos.emplace(listing->entries[i].dos, i);
}

}  // namespace

bool DosOrderLess(std::string_view a, std::string_view b) {
    // "." and ".." are names without an extension.
    const size_t da = (a == "." || a == "..") ? std::string_view::npos : a.find('.');
    const size_t db = (b == "." || b == "..") ? std::string_view::npos : b.find('.');
    const std::string_view ea =
        da == std::string_view::npos ? std::string_view() : a.substr(da + 1);
    const std::string_view eb =
        db == std::string_view::npos ? std::string_view() : b.substr(db + 1);
    if (ea != eb) return ea < eb;
    return a.substr(0, da) < b.substr(0, db);
}

uint8_t UpperCp852(uint8_t byte) { return kUpper.map[byte]; }

std::string UpperCp852(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(kUpper.map[uint8_t(c)]);
    return out;
}

bool CanonicalDosName(std::string_view name, bool allow_wildcards, std::string* canonical) {
    if (name == "." || name == "..") {
        *canonical = std::string(name);
        return true;
    }
    const size_t dot = name.find('.');
    std::string_view base = name, ext;
    if (dot != std::string_view::npos) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
        if (ext.find('.') != std::string_view::npos) return false;
    }
    if (base.empty()) return false;
    if (!ValidPart(base, allow_wildcards) || !ValidPart(ext, allow_wildcards)) return false;
    std::string out = UpperCp852(base.substr(0, 8));
    if (!ext.empty()) out += "." + UpperCp852(ext.substr(0, 3));
    *canonical = std::move(out);
    return true;
}

std::string SpelledDosName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::string(name.substr(0, 8));
    std::string out(name.substr(0, std::min<size_t>(dot, 8)));
    const std::string_view ext = name.substr(dot + 1, 3);
    if (!ext.empty()) out += "." + std::string(ext);
    return out;
}

std::string HostNameToCp852(std::string_view utf8, bool* exact) {
    std::string out;
    out.reserve(utf8.size());
    *exact = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        uint8_t byte = 0;
        if (platform::DecodeUtf8(utf8, &pos, &code) && platform::UnicodeToCp852(code, &byte)) {
            out.push_back(char(byte));
        } else {
            out.push_back('_');
            *exact = false;
        }
    }
    return out;
}

std::string Cp852ToUtf8(std::string_view cp852) {
    std::string out;
    for (char c : cp852) platform::EncodeUtf8(platform::Cp852ToUnicode(uint8_t(c)), out);
    return out;
}

void MaskToFcb(std::string_view mask, char fcb[11]) {
    std::fill(fcb, fcb + 11, ' ');
    if (mask == "." || mask == "..") {
        for (size_t i = 0; i < mask.size(); ++i) fcb[i] = '.';
        return;
    }
    const size_t dot = mask.find('.');
    const std::string_view parts[2] = {mask.substr(0, dot), dot == std::string_view::npos
                                                                ? std::string_view()
                                                                : mask.substr(dot + 1)};
    const size_t widths[2] = {8, 3};
    char* out = fcb;
    for (int p = 0; p < 2; ++p) {
        for (size_t i = 0; i < widths[p] && i < parts[p].size(); ++i) {
            if (parts[p][i] == '*') {
                std::fill(out + i, out + widths[p], '?');
                break;
            }
            out[i] = char(UpperCp852(uint8_t(parts[p][i])));
        }
        out += widths[p];
    }
}

bool FcbMatches(const char fcb[11], std::string_view name) {
    char own[11];
    MaskToFcb(name, own);
    for (int i = 0; i < 11; ++i) {
        if (fcb[i] != '?' && fcb[i] != own[i]) return false;
    }
    return true;
}

const Listing& ListHostDirectory(const std::string& host_directory) {
    struct stat st {};
    const bool exists = stat(host_directory.c_str(), &st) == 0;
    for (auto it = cache.recent.begin(); it != cache.recent.end(); ++it) {
        if (it->host_directory != host_directory) continue;
        if (exists && it->error == 0 && SameIdentity(*it, st)) {
            cache.recent.splice(cache.recent.begin(), cache.recent, it);
            return cache.recent.front();
        }
        cache.recent.erase(it);
        break;
    }
    cache.recent.emplace_front();
    Listing& listing = cache.recent.front();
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
    cache.recent.remove_if([&](const Listing& l) { return l.host_directory == host_directory; });
}

void ForgetAllListings() {
    cache.recent.clear();
    cache.given.clear();
}

const Listing* ValidCachedListing(const std::string& host_directory) {
    struct stat st {};
    if (stat(host_directory.c_str(), &st) != 0) return nullptr;
    for (const Listing& listing : cache.recent) {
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
        const auto it = listing->by_dos.find(dos_name);
        if (it != listing->by_dos.end()) return listing->entries[it->second].host;
        if (!listing->racy) return {};
    } else if (std::string host = FindHostNameBySpelling(host_directory, dos_name); !host.empty()) {
        return host;
    }
    // A directory changed by someone else within one tick of the file
    // system's clock keeps its time stamps; a listing read that soon after
    // the directory's last change is read again before a miss counts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Listing& listing = ListHostDirectory(host_directory);
        const auto it = listing.by_dos.find(dos_name);
        if (it != listing.by_dos.end()) return listing.entries[it->second].host;
        if (!listing.racy) break;
        if (attempt == 0) ForgetListing(host_directory);
    }
    return {};
}

}  // namespace platform::dosfs

namespace platform {

uint64_t DosDirectoryListingsRead() { return dosfs::listings_read; }

bool DosNameMatchesMask(std::string_view mask, std::string_view dos_name) {
    // Find first takes "." and ".." as the directory itself, with no name
    // left to match.
    if (mask == "." || mask == "..") return false;
    std::string canonical;
    if (!dosfs::CanonicalDosName(mask, true, &canonical)) return false;
    char fcb[11];
    dosfs::MaskToFcb(canonical, fcb);
    return dosfs::FcbMatches(fcb, dos_name);
}

}  // namespace platform
