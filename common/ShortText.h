// ShortText: a text of at most 255 code page 852 characters, stored with its
// length in the first byte, as every record and file of the program keeps it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace common {

struct ShortText {
    uint8_t data[256] = {};  // data[0] is the length

    ShortText() = default;
    ShortText(std::string_view text) { Assign(text); }

    uint8_t length() const { return data[0]; }
    bool empty() const { return data[0] == 0; }
    const char* chars() const { return reinterpret_cast<const char*>(data + 1); }
    std::string_view view() const { return {chars(), data[0]}; }
    operator std::string_view() const { return view(); }
    // Characters are numbered from 1, as the length byte is character 0.
    uint8_t operator[](size_t i) const { return data[i]; }

    // Keeps the first 255 characters of a longer text.
    void Assign(std::string_view text) {
        const size_t n = text.size() > 255 ? 255 : text.size();
        if (n != 0) std::memcpy(data + 1, text.data(), n);  // an empty view may hold null
        data[0] = uint8_t(n);
    }
    // Appends as much as fits.
    void Append(std::string_view text) {
        size_t n = text.size();
        if (n > size_t(255 - data[0])) n = 255 - data[0];
        if (n == 0) return;
        std::memcpy(data + 1 + data[0], text.data(), n);
        data[0] = uint8_t(data[0] + n);
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }
    void Clear() { data[0] = 0; }
};

inline bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
inline bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

}  // namespace common
