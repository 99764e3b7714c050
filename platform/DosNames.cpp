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

#include <algorithm>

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

// The code page 852 form of a host name, appended to out.
void AppendCp852(std::string_view utf8, bool* exact, std::string* out) {
    *exact = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        uint8_t byte = 0;
        if (platform::DecodeUtf8(utf8, &pos, &code) && platform::UnicodeToCp852(code, &byte)) {
            out->push_back(char(byte));
        } else {
            out->push_back('_');
            *exact = false;
        }
    }
}

bool Ascii(std::string_view text) {
    for (const char c : text) {
        if (uint8_t(c) >= 0x80) return false;
    }
    return true;
}

// Up to limit characters an alias keeps of a part, into out: valid ones
// upper-cased, others as "_"; spaces and dots are dropped as DOS does in
// short names.
void KeepAliasCharacters(std::string_view part, size_t limit, uint8_t* out) {
    size_t n = 0;
    for (const char c : part) {
        if (n >= limit) break;
        if (c == ' ' || c == '.') continue;
        out[n++] = ValidNameByte(uint8_t(c), false) ? kUpper.map[uint8_t(c)] : uint8_t('_');
    }
}

}  // namespace

bool ExactDosName(std::string_view host, char out[16]) {
    std::fill(out, out + 16, '\0');
    // Twelve characters take at most 48 bytes of UTF-8: a longer name has
    // no 8.3 form, and is not read to its end.
    host = host.substr(0, 49);
    char cp[12];
    size_t n = 0;
    for (size_t pos = 0; pos < host.size();) {
        if (n == sizeof cp) return false;
        const auto byte = uint8_t(host[pos]);
        if (byte < 0x80) {
            cp[n++] = char(byte);
            ++pos;
            continue;
        }
        char32_t code = 0;
        uint8_t own = 0;
        if (!platform::DecodeUtf8(host, &pos, &code) || !platform::UnicodeToCp852(code, &own))
            return false;
        cp[n++] = char(own);
    }
    if (n == 0 || cp[0] == '.') return false;
    size_t dot = 0;
    while (dot < n && cp[dot] != '.') ++dot;
    if (dot > 8 || (dot < n && (dot + 1 == n || dot + 4 < n))) return false;
    for (size_t i = 0; i < n; ++i) {
        if (i != dot && !ValidNameByte(uint8_t(cp[i]), false)) return false;
    }
    for (size_t i = 0; i < n; ++i) out[i] = char(kUpper.map[uint8_t(cp[i])]);
    return true;
}

uint64_t AliasKey(std::string_view host, std::string& scratch) {
    std::string_view cp = host;
    if (!Ascii(host)) {
        bool exact = false;
        scratch.clear();
        AppendCp852(host, &exact, &scratch);
        cp = scratch;
    }
    const size_t start = cp.find_first_not_of('.');
    cp.remove_prefix(start == std::string_view::npos ? cp.size() : start);
    const size_t dot = cp.rfind('.');
    uint8_t kept[5] = {};  // two of the name part, three of the extension
    KeepAliasCharacters(cp.substr(0, dot), 2, kept);
    if (dot != std::string_view::npos) KeepAliasCharacters(cp.substr(dot + 1), 3, kept + 2);
    if (kept[0] == 0) kept[0] = '_';
    // FNV-1a of the host's own bytes, folded to 16 bits.
    uint32_t hash = 2166136261u;
    for (const char c : host) hash = (hash ^ uint8_t(c)) * 16777619u;
    const uint16_t folded = uint16_t(hash ^ (hash >> 16));
    return uint64_t(kept[0]) << 56 | uint64_t(kept[1]) << 48 | uint64_t(folded) << 32 |
           uint64_t(kept[2]) << 24 | uint64_t(kept[3]) << 16 | uint64_t(kept[4]) << 8;
}

void AliasName(uint64_t key, unsigned n, char out[16]) {
    static const char kHex[] = "0123456789ABCDEF";
    char base[6];
    size_t base_size = 0;
    base[base_size++] = char(key >> 56);
    if (uint8_t(key >> 48) != 0) base[base_size++] = char(key >> 48);
    const auto folded = uint16_t(key >> 32);
    for (int shift = 12; shift >= 0; shift -= 4) base[base_size++] = kHex[(folded >> shift) & 15];
    char number[12];
    size_t number_size = 0;
    do {
        number[number_size++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    // "~" and the number after as many of the base's characters as leave
    // room for them in eight, at least one.
    char text[24];
    size_t size = std::min(base_size, 8 - std::min<size_t>(number_size + 1, 7));
    std::copy(base, base + size, text);
    text[size++] = '~';
    while (number_size > 0) text[size++] = number[--number_size];
    if (uint8_t(key >> 24) != 0) {
        text[size++] = '.';
        for (int shift = 24; shift >= 8 && uint8_t(key >> shift) != 0; shift -= 8)
            text[size++] = char(key >> shift);
    }
    std::fill(out, out + 16, '\0');
    std::copy(text, text + std::min<size_t>(size, 12), out);
}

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
    AppendCp852(utf8, exact, &out);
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

namespace {

// One part of a name against its part of a mask, as MaskToFcb would pad
// the name, without making its FCB form: a search compares every entry of
// a big directory, most of them against a mask that is all '?' but for
// the extension.
bool PartMatches(const char* mask, size_t width, std::string_view part) {
    for (size_t j = 0; j < width; ++j) {
        if (j < part.size() && part[j] == '*') {
            for (; j < width; ++j) {
                if (mask[j] != '?') return false;
            }
            return true;
        }
        if (mask[j] == '?') continue;
        const char own = j < part.size() ? char(UpperCp852(uint8_t(part[j]))) : ' ';
        if (mask[j] != own) return false;
    }
    return true;
}

}  // namespace

bool FcbMatches(const char fcb[11], std::string_view name) {
    if (name == "." || name == "..") {
        char own[11];
        MaskToFcb(name, own);
        return std::equal(own, own + 11, fcb, [](char o, char m) { return m == '?' || m == o; });
    }
    const size_t dot = name.find('.');
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    return PartMatches(fcb + 8, 3, ext) && PartMatches(fcb, 8, name.substr(0, dot));
}

}  // namespace platform::dosfs

namespace platform {

DosMask PrepareDosMask(std::string_view mask) {
    DosMask prepared;
    // Find first takes "." and ".." as the directory itself, with no name
    // left to match.
    if (mask == "." || mask == "..") return prepared;
    std::string canonical;
    if (!dosfs::CanonicalDosName(mask, true, &canonical)) return prepared;
    dosfs::MaskToFcb(canonical, prepared.fcb);
    prepared.valid = true;
    return prepared;
}

bool DosNameMatches(const DosMask& mask, std::string_view dos_name) {
    return mask.valid && dosfs::FcbMatches(mask.fcb, dos_name);
}

bool DosNameMatchesMask(std::string_view mask, std::string_view dos_name) {
    return DosNameMatches(PrepareDosMask(mask), dos_name);
}

}  // namespace platform
