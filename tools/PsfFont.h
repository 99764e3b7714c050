// Reading the PC screen fonts (PSF version 1 and 2) of Linux's console font
// collection and ordering their glyphs by code page 852.
//
// PSF 1: magic 36h 04h, a mode byte (bit 0: 512 glyphs instead of 256, bits
// 1 and 2: a Unicode table follows) and the glyph height; the glyphs are 8
// pixels wide, one byte per row. Its Unicode table gives, per glyph, 16-bit
// little-endian code points up to FFFFh; FFFEh starts sequences of several
// code points, which we skip.
// PSF 2: magic 72h B5h 4Ah 86h and eight 32-bit little-endian words
// (version, header size, flags, glyph count, bytes per glyph, height,
// width); flag bit 0 announces the Unicode table, which holds UTF-8 with FFh
// ending a glyph's entry and FEh starting sequences.
//
// The converter and the font tests share this header, so both read the
// same file the same way; the tests still look every glyph up by its code
// point on their own.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Cp852.h"

namespace tools {

struct PsfFont {
    uint32_t height = 0;                   // rows per glyph, one byte each
    std::vector<uint8_t> glyphs;           // glyph_count * height bytes
    std::map<char32_t, uint32_t> by_code;  // code point -> glyph index
};

// Reads the uncompressed bytes of a PSF file; path only names it in the
// messages. Fonts wider than 8 pixels are refused, as the program's glyphs
// are one byte per row.
inline bool ReadPsfBytes(const std::vector<uint8_t>& bytes, const std::string& path, PsfFont& font,
                         std::string& error) {
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    size_t glyph_start = 0;
    uint32_t count = 0;
    bool has_table = false;
    bool version2 = false;
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        count = (bytes[2] & 1) ? 512 : 256;
        has_table = (bytes[2] & 6) != 0;
        font.height = bytes[3];
        glyph_start = 4;
    } else if (bytes.size() >= 32 && u32(0) == 0x864AB572u) {
        version2 = true;
        const uint32_t header = u32(8);
        has_table = (u32(12) & 1) != 0;
        count = u32(16);
        const uint32_t per_glyph = u32(20);
        font.height = u32(24);
        if (u32(28) > 8 || per_glyph != font.height || header < 32 || header > bytes.size()) {
            error = path + ": only fonts 8 pixels wide are supported";
            return false;
        }
        glyph_start = header;
    } else {
        error = path + ": not a PSF font";
        return false;
    }
    if (font.height == 0 || font.height > 32 || count > 4096 ||
        glyph_start + size_t(count) * font.height > bytes.size()) {
        error = path + ": truncated or implausible font";
        return false;
    }
    font.glyphs.assign(bytes.begin() + long(glyph_start),
                       bytes.begin() + long(glyph_start + size_t(count) * font.height));
    font.by_code.clear();
    if (!has_table) {
        error = path + ": the font has no Unicode table";
        return false;
    }
    size_t pos = glyph_start + size_t(count) * font.height;
    for (uint32_t glyph = 0; glyph < count && pos < bytes.size(); ++glyph) {
        bool in_sequence = false;
        if (version2) {
            while (pos < bytes.size() && bytes[pos] != 0xFF) {
                if (bytes[pos] == 0xFE) {
                    in_sequence = true;
                    ++pos;
                    continue;
                }
                const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + pos,
                                            bytes.size() - pos);
                size_t step = 0;
                char32_t code = 0;
                const bool ok = platform::DecodeUtf8(rest, &step, &code);
                pos += step;
                if (ok && !in_sequence) font.by_code.emplace(code, glyph);
            }
            ++pos;
        } else {
            while (pos + 1 < bytes.size()) {
                const char32_t code = char32_t(bytes[pos] | bytes[pos + 1] << 8);
                pos += 2;
                if (code == 0xFFFF) break;
                if (code == 0xFFFE) {
                    in_sequence = true;
                } else if (!in_sequence) {
                    font.by_code.emplace(code, glyph);
                }
            }
        }
    }
    return true;
}

// Reads a PSF file, gzip-compressed or not.
inline bool ReadPsf(const std::string& path, PsfFont& font, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool read_ok = n == 0;
    gzclose(file);
    if (!read_ok) {
        error = "cannot read " + path;
        return false;
    }
    return ReadPsfBytes(bytes, path, font, error);
}

// The glyph for a code point, or null when the font has none.
inline const uint8_t* PsfGlyph(const PsfFont& font, char32_t code) {
    const auto it = font.by_code.find(code);
    if (it == font.by_code.end()) return nullptr;
    return font.glyphs.data() + size_t(it->second) * font.height;
}

}  // namespace tools
