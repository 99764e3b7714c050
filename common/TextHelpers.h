// Helpers on ShortText values shared by the editor, the toolkit and the
// configuration file: numbers as decimal text, upper-casing, trimming,
// taking parts, shortening long file names and wrapping messages into
// lines. None keeps state; every text result has at most 255 characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"

namespace common {

// The decimal text with "-" for negatives, no padding.
ShortText IntToText(int32_t value);
// Right-aligned in width characters by leading spaces; never cut.
ShortText IntToTextWidth(int32_t value, uint8_t width);
// "0" put in front of the whole text (a minus sign included) while it is
// shorter than width.
ShortText IntToTextZero(int32_t value, uint8_t width);
// Only a-z are raised; accented letters stay as they are.
ShortText UpperText(std::string_view text);
// Removes every ch from the ends the mode letter names (either case):
// B, O both ends; L, Z the left end; P, R, T the right end; any other
// letter nothing.
ShortText TrimText(std::string_view text, char mode, char ch);
ShortText LeftPart(std::string_view text, uint8_t n);
ShortText RightPart(std::string_view text, uint8_t n);
// A text longer than max_len as its first head characters, "..." and its
// end: the last max_len - head - 3 characters when head + tail + 3 is below
// max_len, else the last tail characters. Unchanged when that would not
// make it shorter.
ShortText ShortenPath(std::string_view text, uint8_t max_len, uint8_t head, uint8_t tail);

// One line of a line list, on the heap with exactly the room its text
// needs: the record, then the length byte and the characters.
struct TextLine {
    TextLine* next = nullptr;
};
// The text of a line.
std::string_view LineText(const TextLine& line);

// Appends the lines of text, broken at words to about width characters
// and at every "|", to the list. Stops, keeping the lines made so far, when
// the heap cannot hold the next line.
void WrapText(TextLine*& list, std::string_view text, uint8_t width);
uint8_t LongestLine(const TextLine* list);
uint16_t LineCount(const TextLine* list);
// Releases every line; the list becomes empty.
void FreeLines(TextLine*& list);

}  // namespace common
