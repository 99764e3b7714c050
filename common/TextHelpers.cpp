// Text and number helpers.
#include "common/TextHelpers.h"

#include <cstring>

#include "common/Alloc.h"

namespace common {
namespace {

// Cuts the view to the 255 characters a ShortText can hold, without copying, so later length
// arithmetic works on the text that will really be kept.
std::string_view Limit(std::string_view text) {
    return text.size() > 255 ? text.substr(0, 255) : text;
}

// The decimal digits of |value| with the sign, formed in 64 bits so that
// the most negative value has its magnitude.
ShortText Decimal(int32_t value) {
    // A 32-bit magnitude has at most 10 digits; the sign is appended separately below.
    char digits[12];
    int n = 0;
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    // Digits come out lowest first, 305 as 5, 0, 3, and are appended backwards afterwards. Testing
    // at the end gives zero its one digit.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    ShortText text;
    if (value < 0) text.Append('-');
    while (n > 0) text.Append(digits[--n]);
    return text;
}

// The sign counts towards the width, and a number already wider is kept whole: 1234 at width 3
// stays 1234.
ShortText Padded(int32_t value, uint8_t width, char pad) {
    const ShortText digits = Decimal(value);
    ShortText text;
    for (int i = digits.length(); i < width; ++i) text.Append(pad);
    text.Append(digits.view());
    return text;
}

}  // namespace

ShortText IntToText(int32_t value) { return Decimal(value); }

ShortText IntToTextWidth(int32_t value, uint8_t width) { return Padded(value, width, ' '); }

ShortText IntToTextZero(int32_t value, uint8_t width) { return Padded(value, width, '0'); }

ShortText UpperText(std::string_view text) {
    ShortText result(text);
    // The index is an int because a uint8_t could never pass a length of 255. Only a to z change;
    // accented code page characters stay as they are.
    for (int i = 1; i <= result.length(); ++i) {
        if (result.data[i] >= 0x61 && result.data[i] <= 0x7A) result.data[i] -= 0x20;
    }
    return result;
}

// The mode letter works in either case: B and O trim both ends, L and Z the left, P, R and T the
// right. Another letter trims nothing.
ShortText TrimText(std::string_view text, char mode, char ch) {
    text = Limit(text);
    const char upper = (mode >= 'a' && mode <= 'z') ? char(mode - 0x20) : mode;
    const bool left = upper == 'B' || upper == 'O' || upper == 'L' || upper == 'Z';
    const bool right = upper == 'B' || upper == 'O' || upper == 'P' || upper == 'R' || upper == 'T';
    if (left) {
        while (!text.empty() && text.front() == ch) text.remove_prefix(1);
    }
    if (right) {
        while (!text.empty() && text.back() == ch) text.remove_suffix(1);
    }
    return ShortText(text);
}

ShortText LeftPart(std::string_view text, uint8_t n) {
    text = Limit(text);
    return ShortText(text.size() <= n ? text : text.substr(0, n));
}

ShortText RightPart(std::string_view text, uint8_t n) {
    text = Limit(text);
    return ShortText(text.size() <= n ? text : text.substr(text.size() - n));
}

ShortText ShortenPath(std::string_view text, uint8_t max_len, uint8_t head, uint8_t tail) {
    text = Limit(text);
    const int length = int(text.size());
    if (length <= max_len) return ShortText(text);
    // When head, dots and tail would not be shorter than the text, it is returned whole, even if
    // it exceeds max_len.
    if (head + tail + 3 >= length) return ShortText(text);
    // Room left under max_len goes to the tail: with max_len 20, head 3 and tail 5, end becomes
    // 14, giving 3 + 3 + 14 = 20. Otherwise the tail stays as asked, and the result may exceed
    // max_len.
    const int end = head + tail + 3 < max_len ? max_len - head - 3 : tail;
    ShortText result(text.substr(0, head));
    result.Append("...");
    result.Append(text.substr(size_t(length - end)));
    return result;
}

// The length byte and characters lie directly behind the node in the same block, so the view is
// valid only until FreeLines releases it.
std::string_view LineText(const TextLine& line) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&line + 1);
    return {reinterpret_cast<const char*>(bytes + 1), bytes[0]};
}

// Appends to the lines already in the list; empty text adds none. The width is a threshold, not a
// maximum: a line ends at the first space that brings it to width, so "aaa bbb ccc" at 5 gives
// "aaa bbb" and "ccc".
void WrapText(TextLine*& list, std::string_view text, uint8_t width) {
    text = Limit(text);
    TextLine** tail = &list;
    while (*tail != nullptr) tail = &(*tail)->next;
    size_t p = 0;
    while (p < text.size()) {
        // Gather words until the line is finished.
        size_t line_start = p;
        size_t line_end = p;  // one past the last character of the line
        bool finished = false;
        while (!finished) {
            size_t q = p;
            while (q < text.size() && text[q] != ' ' && text[q] != '|') ++q;
            if (q < text.size() && text[q] == ' ') {
                line_end = q + 1;
                p = q + 1;
                finished = p >= text.size() || line_end - line_start >= width;
            } else {
                // A bar or the end of the text ends the word and the line;
                // the bar itself is not part of it.
                line_end = q;
                p = q < text.size() ? q + 1 : q;
                finished = true;
            }
        }
        std::string_view line = text.substr(line_start, line_end - line_start);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        TextLine* node = nullptr;
        AllocBlock(node, int32_t(sizeof(TextLine) + 1 + line.size()));
        // Lines linked so far stay in the list, properly ended by null, and the rest of the text
        // is dropped.
        if (node == nullptr) return;
        node->next = nullptr;
        auto* bytes = reinterpret_cast<uint8_t*>(node + 1);
        bytes[0] = uint8_t(line.size());
        std::memcpy(bytes + 1, line.data(), line.size());
        *tail = node;
        tail = &node->next;
    }
}

uint8_t LongestLine(const TextLine* list) {
    size_t longest = 0;
    for (; list != nullptr; list = list->next) {
        if (LineText(*list).size() > longest) longest = LineText(*list).size();
    }
    return uint8_t(longest);
}

uint16_t LineCount(const TextLine* list) {
    uint16_t count = 0;
    for (; list != nullptr; list = list->next) ++count;
    return count;
}

void FreeLines(TextLine*& list) {
    while (list != nullptr) {
        // The link must be read first, since FreeBlock releases the node and nulls list. The loop
        // leaves list null, ready for WrapText again.
        TextLine* next = list->next;
        FreeBlock(list);
        list = next;
    }
}

}  // namespace common
