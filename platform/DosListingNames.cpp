// The DOS names of a directory's entries (DosListingNames.h).
//
// The names are decided with sorted arrays of 16-byte records, never a
// string per name nor a map: a directory of 200,000 names costs a few
// sorts of numbers. Each DOS name is kept as its place in the DOS order
// (extension, then name), so the exact names, the kept aliases and the new
// aliases each come out sorted and the listing's order is one merge of the
// three. The claims on exact names and kept aliases are sorted by name and
// host name, so that of equal claims the first host name wins; the new
// aliases are sorted by alias key and host name, so that each key counts
// its own ~N past the names taken, and the aliases kept from earlier
// listings, in the same order, are found by one walk beside them.

#include "platform/DosListingNames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/DosNames.h"

namespace platform::dosfs {

namespace {

uint64_t Word(const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

// A DOS name as its place in the DOS order, and the entry it is for. The
// order's key is the extension, then the name, each padded with NULs, so
// that a shorter text comes before a longer one it begins, compared byte
// by byte unsigned: as two numbers, its first eight bytes, and its last
// three above the entry's index.
struct Keyed {
    uint64_t high = 0, low = 0;
    uint32_t Index() const { return uint32_t(low); }
    uint64_t Rest() const { return low >> 32; }
    bool SameName(const Keyed& other) const { return high == other.high && Rest() == other.Rest(); }
    bool NameBefore(const Keyed& other) const {
        return high != other.high ? high < other.high : Rest() < other.Rest();
    }
};
bool NameBefore(const Keyed& a, const Keyed& b) { return a.NameBefore(b); }

Keyed KeyedOf(const char dos[16], uint32_t index) {
    char key[16] = {};
    size_t i = 0;
    for (; dos[i] != 0 && dos[i] != '.'; ++i) {
        if (i < 8) key[3 + i] = dos[i];
    }
    if (dos[i] == '.') {
        for (size_t j = 0; j < 3 && dos[i + 1 + j] != 0; ++j) key[j] = dos[i + 1 + j];
    }
    return {Word(key), ((Word(key + 8) >> 8) & 0x00FFFFFF00000000) | index};
}

// Sorts records by a key of up to 11 bytes, the most significant first,
// byte b of a record's key being byte(record, b): a radix sort, stable,
// that passes over the bytes every record shares (the padding, an
// extension every name has). The sorts of a big directory take a few
// passes over its names this way, where comparisons would take twenty.
template <int kKeyBytes, typename Record, typename Byte>
void RadixSort(std::vector<Record>& records, Byte byte) {
    if (records.size() < 2) return;
    std::array<std::array<uint32_t, 256>, kKeyBytes> counts{};
    for (const Record& record : records) {
        for (int b = 0; b < kKeyBytes; ++b) ++counts[size_t(b)][byte(record, b)];
    }
    std::vector<Record> spare(records.size());
    for (int b = kKeyBytes - 1; b >= 0; --b) {
        std::array<uint32_t, 256>& count = counts[size_t(b)];
        if (std::find(count.begin(), count.end(), uint32_t(records.size())) != count.end())
            continue;
        uint32_t place = 0;
        for (uint32_t& c : count) place += std::exchange(c, place);
        for (const Record& record : records) spare[count[byte(record, b)]++] = record;
        records.swap(spare);
    }
}

// Sorts each run of records that are alike, which a radix sort by their
// key left in any order, by before (the host names, for those alike).
template <typename Record, typename Alike, typename Before>
void SortRuns(std::vector<Record>& records, Alike alike, Before before) {
    for (size_t start = 0; start < records.size();) {
        size_t end = start + 1;
        while (end < records.size() && alike(records[start], records[end])) ++end;
        if (end - start > 1)
            std::sort(records.begin() + long(start), records.begin() + long(end), before);
        start = end;
    }
}

// Byte b of a DOS name's place in the order.
struct OrderByte {
    uint8_t operator()(const Keyed& keyed, int b) const {
        return b < 8 ? uint8_t(keyed.high >> (56 - 8 * b)) : uint8_t(keyed.Rest() >> (80 - 8 * b));
    }
};

// The DOS name back from its place in the order: the name's part, then a
// dot and the extension when it has one.
void NameOf(const Keyed& keyed, char out[13]) {
    char key[16] = {};
    const uint64_t words[2] = {__builtin_bswap64(keyed.high),
                               __builtin_bswap64((keyed.low >> 32) << 40)};
    std::memcpy(key, words, sizeof words);
    size_t n = 0;
    for (size_t i = 3; i < 11 && key[i] != 0; ++i) out[n++] = key[i];
    if (key[0] != 0) {
        out[n++] = '.';
        for (size_t i = 0; i < 3 && key[i] != 0; ++i) out[n++] = key[i];
    }
    std::fill(out + n, out + 13, '\0');
}

// A name that wants a new alias: its alias key, its entry, and the number
// it was given (0 while it has none).
struct Wanted {
    uint64_t key;
    uint32_t index;
    uint32_t number;
};

// The names being decided: the host names and, per entry, whether it has
// its DOS name yet.
struct Naming {
    const char* text;
    const std::vector<uint32_t>& offsets;
    std::vector<uint8_t> named;
    size_t text_size;
    const char* Host(uint32_t index) const { return text + offsets[index]; }
    // The same without its NUL: up to where the next name begins.
    std::string_view HostName(size_t index) const {
        const size_t end = index + 1 < offsets.size() ? offsets[index + 1] : text_size;
        return {text + offsets[index], end - 1 - offsets[index]};
    }
};

bool HasTilde(const char dos[16]) {
    for (int i = 0; i < 12; ++i) {
        if (dos[i] == '~') return true;
    }
    return false;
}

bool Taken(const std::vector<Keyed>& taken, const Keyed& name) {
    return std::binary_search(taken.begin(), taken.end(), name, NameBefore);
}

// Sorts the claims and keeps the first of each name that is not taken
// (its entry named); the rest drop out.
void Grant(Naming& naming, std::vector<Keyed>& claims, const std::vector<Keyed>& taken) {
    RadixSort<11>(claims, OrderByte());
    SortRuns(
        claims, [](const Keyed& a, const Keyed& b) { return a.SameName(b); },
        [&](const Keyed& a, const Keyed& b) {
            return std::strcmp(naming.Host(a.Index()), naming.Host(b.Index())) < 0;
        });
    size_t kept = 0;
    for (size_t i = 0; i < claims.size(); ++i) {
        if (i > 0 && claims[i].SameName(claims[i - 1])) continue;
        if (Taken(taken, claims[i])) continue;
        naming.named[claims[i].Index()] = 1;
        claims[kept++] = claims[i];
    }
    claims.resize(kept);
}

// The aliases of earlier listings that the wanted names may keep, found in
// one walk: both lists are in alias key and host name order.
std::vector<Keyed> KeptAliases(const Naming& naming, const std::vector<Wanted>& wanted,
                               const GivenAliases& given) {
    std::vector<Keyed> claims;
    const char* given_text = given.names.data();
    size_t g = 0;
    for (const Wanted& w : wanted) {
        const char* host = naming.Host(w.index);
        int c = 1;
        while (g < given.aliases.size()) {
            const GivenAliases::Alias& alias = given.aliases[g];
            c = alias.key != w.key ? (alias.key < w.key ? -1 : 1)
                                   : std::strcmp(given_text + alias.host, host);
            if (c >= 0) break;
            ++g;
        }
        if (c == 0) claims.push_back(KeyedOf(given.aliases[g].dos, w.index));
    }
    return claims;
}

// The new aliases key by key, each key counting from ~1 past the names
// taken (an alias holds a "~", so only such names can be in its way).
void NumberByKey(const Naming& naming, std::vector<Wanted>& wanted,
                 const std::vector<Keyed>& taken) {
    const Wanted* first = nullptr;  // of the key being numbered
    unsigned n = 1;
    for (Wanted& name : wanted) {
        if (naming.named[name.index]) continue;
        if (!first || name.key != first->key) {
            first = &name;
            n = 1;
        }
        for (;; ++n) {
            if (!taken.empty()) {
                char alias[16];
                AliasName(name.key, n, alias);
                if (Taken(taken, KeyedOf(alias, name.index))) continue;
            }
            name.number = n++;
            break;
        }
    }
}

// The same name by name in byte order of the host names, every alias made
// so far taken too: for a listing where aliases of two keys met.
void NumberNameByName(const Naming& naming, std::vector<Wanted>& wanted,
                      const std::vector<Keyed>& taken) {
    std::vector<uint32_t> order;
    for (uint32_t w = 0; w < wanted.size(); ++w) {
        wanted[w].number = 0;
        if (!naming.named[wanted[w].index]) order.push_back(w);
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::strcmp(naming.Host(wanted[a].index), naming.Host(wanted[b].index)) < 0;
    });
    std::set<std::pair<uint64_t, uint64_t>> made;
    for (const Keyed& name : taken) made.insert({name.high, name.Rest()});
    std::unordered_map<uint64_t, unsigned> next_number;
    for (const uint32_t w : order) {
        unsigned& n = next_number[wanted[w].key];
        if (n == 0) n = 1;
        for (;; ++n) {
            char alias[16];
            AliasName(wanted[w].key, n, alias);
            const Keyed name = KeyedOf(alias, 0);
            if (!made.insert({name.high, name.Rest()}).second) continue;
            wanted[w].number = n++;
            break;
        }
    }
}

// The new aliases in DOS order; false when two came out alike.
bool NewAliases(const std::vector<Wanted>& wanted, std::vector<Keyed>* made) {
    made->clear();
    for (const Wanted& w : wanted) {
        if (w.number == 0) continue;
        char alias[16];
        AliasName(w.key, w.number, alias);
        made->push_back(KeyedOf(alias, w.index));
    }
    RadixSort<11>(*made, OrderByte());
    return std::adjacent_find(made->begin(), made->end(), [](const Keyed& a, const Keyed& b) {
               return a.SameName(b);
           }) == made->end();
}

// Adds the new aliases to the ones given in this directory: both lists are
// in alias key and host name order, so one merge.
void RememberAliases(const Naming& naming, const std::vector<Wanted>& wanted, GivenAliases& given) {
    const auto fresh = [](const Wanted& w) { return w.number != 0; };
    const size_t count = size_t(std::count_if(wanted.begin(), wanted.end(), fresh));
    if (count == 0) return;
    GivenAliases merged;
    merged.names.reserve(given.names.size() + count * 24);
    merged.aliases.reserve(given.aliases.size() + count);
    const auto add = [&](uint64_t key, std::string_view host, const char* alias) {
        GivenAliases::Alias& added = merged.aliases.emplace_back();
        added.key = key;
        added.host = uint32_t(merged.names.size());
        std::memcpy(added.dos, alias, sizeof added.dos);
        merged.names.append(host);
        merged.names.push_back('\0');
    };
    size_t g = 0, f = 0;
    while (true) {
        while (f < wanted.size() && !fresh(wanted[f])) ++f;
        if (g == given.aliases.size() && f == wanted.size()) break;
        const GivenAliases::Alias* old = g < given.aliases.size() ? &given.aliases[g] : nullptr;
        const Wanted* now = f < wanted.size() ? &wanted[f] : nullptr;
        const char* old_host = old ? given.names.data() + old->host : nullptr;
        const char* new_host = now ? naming.Host(now->index) : nullptr;
        int c = !old ? 1 : !now ? -1 : 0;
        if (c == 0)
            c = old->key != now->key ? (old->key < now->key ? -1 : 1)
                                     : std::strcmp(old_host, new_host);
        if (c < 0) {
            add(old->key, old_host, old->dos);
            ++g;
        } else {
            char alias[16];
            AliasName(now->key, now->number, alias);
            add(now->key, naming.HostName(now->index), alias);
            ++f;
            if (c == 0) ++g;  // a name given an alias again takes its new one
        }
    }
    given = std::move(merged);
}

// The entries in DOS order, merged from the three sorted runs.
void WriteEntries(const std::vector<Keyed>* runs[3], std::vector<uint32_t>& offsets,
                  std::vector<HostEntry>* entries) {
    entries->clear();
    entries->reserve(offsets.size());
    size_t at[3] = {};
    for (size_t k = 0; k < offsets.size(); ++k) {
        int best = -1;
        for (int r = 0; r < 3; ++r) {
            if (at[r] == runs[r]->size()) continue;
            if (best < 0 || (*runs[r])[at[r]].NameBefore((*runs[best])[at[best]])) best = r;
        }
        const Keyed& next = (*runs[best])[at[best]++];
        HostEntry& entry = entries->emplace_back();
        const uint32_t i = next.Index();
        entry.host = offsets[i];
        NameOf(next, entry.dos);
        offsets[i] = uint32_t(k);
    }
}

}  // namespace

void NameHostEntries(const std::string& names, std::vector<uint32_t>& offsets, GivenAliases& given,
                     std::vector<HostEntry>* entries, AliasNumbering numbering) {
    Naming naming{names.data(), offsets, std::vector<uint8_t>(offsets.size()), names.size()};
    const auto host = [&](size_t i) { return naming.HostName(i); };
    // Exact names; the names taken that an alias could meet.
    std::vector<Keyed> exact, taken;
    for (size_t i = 0; i < offsets.size(); ++i) {
        char dos[16];
        if (!ExactDosName(host(i), dos)) continue;
        exact.push_back(KeyedOf(dos, uint32_t(i)));
        if (HasTilde(dos)) taken.push_back(exact.back());
    }
    std::sort(taken.begin(), taken.end(), NameBefore);
    Grant(naming, exact, {});

    // The others in alias key order, and the aliases they keep.
    std::vector<Wanted> wanted;
    std::string scratch;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (!naming.named[i]) wanted.push_back({AliasKey(host(i), scratch), uint32_t(i), 0});
    }
    RadixSort<8>(wanted, [](const Wanted& w, int b) { return uint8_t(w.key >> (56 - 8 * b)); });
    SortRuns(
        wanted, [](const Wanted& a, const Wanted& b) { return a.key == b.key; },
        [&](const Wanted& a, const Wanted& b) {
            return std::strcmp(naming.Host(a.index), naming.Host(b.index)) < 0;
        });
    std::vector<Keyed> kept = KeptAliases(naming, wanted, given);
    if (!kept.empty()) {
        // A kept alias may have become some other name's exact name.
        Grant(naming, kept, exact);
        taken.insert(taken.end(), kept.begin(), kept.end());
        std::sort(taken.begin(), taken.end(), NameBefore);
    }

    std::vector<Keyed> made;
    if (numbering == AliasNumbering::kByKey) NumberByKey(naming, wanted, taken);
    if (numbering != AliasNumbering::kByKey || !NewAliases(wanted, &made)) {
        NumberNameByName(naming, wanted, taken);
        NewAliases(wanted, &made);
    }
    RememberAliases(naming, wanted, given);
    std::vector<Wanted>().swap(wanted);
    std::vector<Keyed>().swap(taken);
    const std::vector<Keyed>* runs[3] = {&exact, &kept, &made};
    WriteEntries(runs, offsets, entries);
}

}  // namespace platform::dosfs
