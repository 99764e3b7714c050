// Text and number helpers: the worked examples as tables, and the line
// list of WrapText with its heap check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Alloc.h"
#include "common/TextHelpers.h"
#include "platform/Cp852.h"
#include "platform/Heap.h"
#include "platform/Machine.h"

namespace common {
namespace {

using platform::operator""_cp852;

// The width is a minimum and never cuts the number: 1234 at width 3 stays whole. Zero filling goes
// in front of the sign too, so -5 at width 3 becomes "0-5", not "-05".
TEST(Numbers, DecimalTexts) {
    struct Case {
        int32_t value;
        uint8_t width;
        const char* plain;
        const char* spaced;
        const char* zeroed;
    };
    const Case cases[] = {
        {0, 0, "0", "0", "0"},
        {7, 3, "7", "  7", "007"},
        {1234, 3, "1234", "1234", "1234"},
        {-5, 3, "-5", " -5", "0-5"},
        {2147483647, 12, "2147483647", "  2147483647", "002147483647"},
        {INT32_MIN, 0, "-2147483648", "-2147483648", "-2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntToText(c.value), c.plain);
        EXPECT_EQ(IntToTextWidth(c.value, c.width), c.spaced) << c.value;
        EXPECT_EQ(IntToTextZero(c.value, c.width), c.zeroed) << c.value;
    }
    // 255 is the largest width a uint8_t can carry; one digit behind 254 blanks must still fit.
    EXPECT_EQ(IntToTextWidth(1, 255).length(), 255);
}

TEST(Texts, UpperTextRaisesOnlyAsciiLetters) {
    EXPECT_EQ(UpperText("abc xyz_{}`@AZ09"), "ABC XYZ_{}`@AZ09");
    const std::string accented("čšžáí"_cp852.view());
    // Pins the encoding the test relies on: one byte 0x9F for the first letter, where UTF-8 source
    // text would begin with 0xC4. Without this the checks below could pass on the wrong bytes.
    ASSERT_EQ(accented[0], '\x9F');
    EXPECT_EQ(UpperText("ač"_cp852), std::string("Ač"_cp852.view()));
    EXPECT_EQ(UpperText(accented), accented);
}

TEST(Texts, TrimTextByModeLetter) {
    struct Case {
        char mode;
        const char* result;
    };
    // B and O trim both ends, L and Z the left end, P, R and T the right end, in either case as
    // 'b' and 't' show. An unknown letter, even the zero character, leaves the text as it is.
    const Case cases[] = {{'B', "a"},     {'b', "a"},     {'O', "a"},   {'L', "a  "},
                          {'Z', "a  "},   {'P', "  a"},   {'R', "  a"}, {'t', "  a"},
                          {'X', "  a  "}, {'\0', "  a  "}};
    for (const Case& c : cases) EXPECT_EQ(TrimText("  a  ", c.mode, ' '), c.result) << c.mode;
    EXPECT_EQ(TrimText("     ", 'B', ' '), "");
    // The third argument is the character to strip, and only its run at the chosen end goes: the
    // two x after the a stay.
    EXPECT_EQ(TrimText("xxaxx", 'L', 'x'), "axx");
    EXPECT_EQ(TrimText("", 'B', ' '), "");
}

// A count beyond the length gives the whole text, and 0 gives an empty one.
TEST(Texts, LeftAndRightParts) {
    EXPECT_EQ(LeftPart("abcdef", 2), "ab");
    EXPECT_EQ(LeftPart("abc", 3), "abc");
    EXPECT_EQ(LeftPart("abc", 9), "abc");
    EXPECT_EQ(LeftPart("abc", 0), "");
    EXPECT_EQ(RightPart("abcdef", 2), "ef");
    EXPECT_EQ(RightPart("abc", 9), "abc");
    EXPECT_EQ(RightPart("abc", 0), "");
}

TEST(Texts, ShortenPath) {
    struct Case {
        const char* text;
        uint8_t max_len, head, tail;
        const char* result;
    };
    // Head and tail are the least to keep. The first path has 20 characters, so at 19 the tail
    // grows from 12 to 16 behind the three dots. With 4 and 4 the least result is 11 characters,
    // which wins over the limit of 10; a text that already has 11 would gain nothing and stays
    // whole.
    const Case cases[] = {
        {"C:\\KURZORY\\SIPKA.KUR", 19, 0, 12, "...URZORY\\SIPKA.KUR"},
        {"C:\\KURZORY\\SIPK.KUR", 19, 0, 12, "C:\\KURZORY\\SIPK.KUR"},
        {"abcdefghijkl", 10, 2, 2, "ab...hijkl"},
        {"abcdefghijkl", 10, 4, 4, "abcd...ijkl"},
        {"abcdefghijk", 10, 4, 4, "abcdefghijk"},
        {"abcdefghijkl", 0, 0, 0, "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenPath(c.text, c.max_len, c.head, c.tail), c.result) << c.text;
    }
    EXPECT_EQ(ShortenPath("C:\\KURZORY\\SIPKA.KUR", 19, 0, 12).length(), 19);
}

// Copies the texts, so the result stays valid after the list is freed.
std::vector<std::string> Lines(const TextLine* list) {
    std::vector<std::string> lines;
    for (; list != nullptr; list = list->next) lines.emplace_back(LineText(*list));
    return lines;
}

class WrapTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{})); }
};

TEST_F(WrapTest, BreaksAtWordsAndBars) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        uint8_t width;
        V lines;
    };
    // A bar ends a line, so two in a row give an empty line, but a bar at the end adds none. A
    // word longer than the width is not split and overflows it; width 0 therefore puts each word
    // on its own line. Leading and inner blanks survive, trailing ones are dropped.
    const Case cases[] = {
        {"", 10, {}},
        {"abcd efgh ijkl", 10, {"abcd efgh", "ijkl"}},
        {"one||two", 40, {"one", "", "two"}},
        {"one|", 40, {"one"}},
        {"|", 40, {""}},
        {"averyveryverylongword x", 5, {"averyveryverylongword", "x"}},
        {"  lead  trail  ", 40, {"  lead  trail"}},
        {"a b c d", 0, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        TextLine* list = nullptr;
        WrapText(list, c.text, c.width);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
        FreeLines(list);
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(WrapTest, DimensionMessageInCodePage852) {
    TextLine* list = nullptr;
    // The whole text is 43 characters, under the width of 50, so only the bar can cause the break.
    WrapText(list, "Neplatné rozměry kurzoru:|šířka=60, výška=0"_cp852, 50);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{std::string("Neplatné rozměry kurzoru:"_cp852),
                                                     std::string("šířka=60, výška=0"_cp852)}));
    FreeLines(list);
}

TEST_F(WrapTest, AppendsCountsAndFreesEverything) {
    const size_t free_before = platform::HeapMemAvail();
    TextLine* list = nullptr;
    EXPECT_EQ(LongestLine(list), 0);
    EXPECT_EQ(LineCount(list), 0);
    WrapText(list, "first|second line", 40);
    WrapText(list, "third", 40);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"first", "second line", "third"}));
    EXPECT_EQ(LongestLine(list), 11);
    EXPECT_EQ(LineCount(list), 3);
    // The run has no blank to break at, so it stays one line despite the width of 40.
    WrapText(list, std::string(300, 'x'), 40);  // only 255 characters count
    EXPECT_EQ(LongestLine(list), 255);
    FreeLines(list);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

TEST_F(WrapTest, StopsKeepingTheLinesMadeWhenTheHeapRunsOut) {
    // Use up the heap around a hole with room for a line or two, no more.
    void* hole = nullptr;
    AllocBlock(hole, 40);
    std::vector<void*> blocks;
    // Each size is requested until refused and then halved, down to single bytes, so that the gaps
    // left by larger blocks are filled as well.
    for (int32_t size = kMaxBlockBytes; size > 0; size /= 2) {
        for (void* p = nullptr;;) {
            AllocBlock(p, size);
            if (p == nullptr) break;
            blocks.push_back(p);
        }
    }
    TextLine* list = nullptr;
    WrapText(list, "aa|bb|cc|dd", 10);
    // The hole is still occupied here, so not even the first line can be allocated and the list
    // must stay null.
    EXPECT_EQ(list, nullptr);
    FreeBlock(hole);
    WrapText(list, "aa|bb|cc|dd", 10);
    const std::vector<std::string> made = Lines(list);
    ASSERT_GE(made.size(), 1u);
    EXPECT_LE(made.size(), 2u);
    const std::vector<std::string> all = {"aa", "bb", "cc", "dd"};
    // The lines made must be the first ones of the text in order, with none skipped when memory
    // ran out.
    EXPECT_EQ(made, std::vector<std::string>(all.begin(), all.begin() + long(made.size())));
    FreeLines(list);
    for (void*& p : blocks) FreeBlock(p);
}

}  // namespace
}  // namespace common
