// Code page 852 <-> Unicode.
//
// One table serves the whole program: the host converts typed characters,
// console output and file names with it, and every quoted interface text is
// written in UTF-8 in the source and turned into CP852 bytes at compile time
// with the _cp852 literal. A character that CP852 cannot hold makes the
// constant evaluation fail, so it is a compile error, never a wrong byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Unicode code points of the bytes 80h..FFh.
inline constexpr std::array<char32_t, 128> kCp852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151,
    0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557,
    0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170,
    0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// The graphic glyphs that the font shows for the control codes 1..31 and 127
// (index 0 stands for code 127). Only glyph tables and the text console use
// these; text conversion keeps control codes as they are.
inline constexpr std::array<char32_t, 32> kCp852Graphic = {
    0x2302, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Unicode of a CP852 byte as text (control codes stay control codes).
constexpr char32_t Cp852ToUnicode(uint8_t byte) {
    return byte < 0x80 ? char32_t(byte) : kCp852High[byte - 0x80];
}

// Unicode of the glyph the font shows for a byte (control codes as graphics).
constexpr char32_t Cp852GlyphUnicode(uint8_t byte) {
    if (byte == 0) return 0;
    if (byte < 0x20) return kCp852Graphic[byte];
    if (byte == 0x7F) return kCp852Graphic[0];
    return Cp852ToUnicode(byte);
}

// The CP852 byte of a code point; false when CP852 has no such character.
constexpr bool UnicodeToCp852(char32_t code, uint8_t* byte) {
    if (code < 0x80) {
        *byte = uint8_t(code);
        return true;
    }
    for (size_t i = 0; i < kCp852High.size(); ++i) {
        if (kCp852High[i] == code) {
            *byte = uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes one UTF-8 sequence at text[*pos]; returns false on a malformed one
// (and steps over one byte so a caller can go on).
constexpr bool DecodeUtf8(std::string_view text, size_t* pos, char32_t* code) {
    const auto b0 = uint8_t(text[*pos]);
    size_t extra = 0;
    char32_t value = 0;
    if (b0 < 0x80) {
        value = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        value = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        value = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        value = b0 & 0x07;
    } else {
        ++*pos;
        return false;
    }
    if (*pos + extra >= text.size()) {
        ++*pos;
        return false;
    }
    for (size_t i = 1; i <= extra; ++i) {
        const auto b = uint8_t(text[*pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++*pos;
            return false;
        }
        value = (value << 6) | (b & 0x3F);
    }
    *pos += extra + 1;
    *code = value;
    return true;
}

// Appends the UTF-8 form of a code point.
template <typename Out>
constexpr void EncodeUtf8(char32_t code, Out& out) {
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// Compile-time text: the CP852 bytes of a UTF-8 literal.
template <size_t N>
struct Cp852Text {
    char bytes[N] = {};
    size_t length = 0;
    constexpr std::string_view view() const { return {bytes, length}; }
    constexpr operator std::string_view() const { return view(); }
};

namespace detail {
// Not constexpr on purpose: reaching it in a constant evaluation is the
// compile error for a character CP852 cannot hold or for broken UTF-8.
inline void Cp852Unconvertible() {}

template <size_t N>
struct Utf8Literal {
    char chars[N] = {};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) chars[i] = s[i];
    }
};
}  // namespace detail

template <detail::Utf8Literal S>
consteval auto operator""_cp852() {
    Cp852Text<sizeof(S.chars)> out;
    const std::string_view text(S.chars, sizeof(S.chars) - 1);
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        uint8_t byte = 0;
        if (!DecodeUtf8(text, &pos, &code) || !UnicodeToCp852(code, &byte)) {
            detail::Cp852Unconvertible();
        }
        out.bytes[out.length++] = char(byte);
    }
    return out;
}

}  // namespace platform
