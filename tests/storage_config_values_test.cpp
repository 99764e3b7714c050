// The configuration file's syntax and value kinds, on bytes: line
// splitting, line classes, name matching, and every conversion in both
// directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Cp852.h"
#include "storage/Config.h"
#include "storage/ConfigValues.h"

using namespace std::string_literals;
using platform::operator""_cp852;
using storage::ConfigLineClass;

namespace {

// Drains a reader over bytes held in memory. Every pass refills the same line buffer, so each line
// is copied into its own string before the next read. The loop stops on the return value and not
// on an empty line, which is how "\r\n" gives one empty line while "" gives none.
std::vector<std::string> Lines(const std::string& bytes) {
    storage::ConfigLineReader reader;
    storage::ConfigLineReaderBytes(reader, bytes);
    std::vector<std::string> lines;
    common::ShortText line;
    while (storage::ReadConfigLine(reader, &line)) lines.emplace_back(line.view());
    return lines;
}

TEST(ConfigLines, LineEndsEndOfFileAndLongLines) {
    // 300 characters are more than the 255 a line can hold. The rows built from it expect the
    // surplus to be dropped up to the line end and not handed out as a further line: the line
    // after it is "b", not 45 more x's.
    const std::string long_line(300, 'x');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The literals are broken after \x1A because a hex escape takes in every hex digit that
    // follows, so "\x1Ab" would be a single escape. The row with a NUL needs the s suffix, as a
    // plain literal would be cut at the NUL when it is turned into a string.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // no final line end
        {"a\rb", {"a", "b"}},    // a lone CR ends a line
        // A lone LF ends a line too, so a file saved by a Linux editor keeps
        // its lines (and its settings survive a rewrite).
        {"a\nb\r\n", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\x1A"
         "b\r\n",
         {"a"}},  // 1Ah ends the file mid-line
        {"a\r\n\x1A"
         "b\r\n",
         {"a"}},
        {"\x1A", {}},
        {"a\0b\r\n"s, {"a\0b"s}},  // NUL is an ordinary character
        {long_line + "\r\nb", {std::string(255, 'x'), "b"}},
        {long_line + "\x1A"
                     "b",
         {std::string(255, 'x')}},
    };
    // The bytes are printed through PrintToString so that CR, LF, 1Ah and NUL show as escapes in a
    // failure message.
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ConfigLines, Classes) {
    struct Case {
        const char* line;
        ConfigLineClass expected;
    };
    // The order of the checks matters: ";a=b" holds a "=" but is a comment, so the semicolon is
    // looked at before the "=". Whatever is not empty, not a comment and has no "=" counts as a
    // section line, with or without brackets.
    const Case cases[] = {
        {"", ConfigLineClass::Empty},
        {";comment", ConfigLineClass::Comment},
        {";a=b", ConfigLineClass::Comment},
        {"  ;indented", ConfigLineClass::Section},  // only column 1 makes a comment
        {"   ", ConfigLineClass::Section},          // spaces are not an empty line
        {"[mys] ; note", ConfigLineClass::Section},
        {"no brackets", ConfigLineClass::Section},
        {"a=b", ConfigLineClass::Key},
        {"=b", ConfigLineClass::Key},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storage::ClassifyConfigLine(c.line), c.expected) << c.line;
}

TEST(ConfigLines, KeyLineSplitAndNameMatching) {
    storage::ConfigUnitInit();
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    };
    // The split is at the first "=", so "k=a=b" keeps "a=b" as its value. The name loses its outer
    // spaces but keeps inner ones; the value keeps every character, including a trailing space or
    // a ";note".
    const Case cases[] = {
        {"X-CITLIVOST = 40", "X-CITLIVOST", " 40"},  // values are not trimmed
        {"k=a=b", "k", "a=b"},
        {"k=", "k", ""},
        {"  korekce pohybu  =N ", "korekce pohybu", "N "},
        {"x=50;note", "x", "50;note"},
    };
    for (const Case& c : cases) {
        // These views own no characters. The lines are string literals, which outlive the
        // comparisons below.
        std::string_view name, value;
        storage::SplitConfigKeyLine(c.line, &name, &value);
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    // Matching ignores the case of the plain Latin letters, in section names with their brackets
    // as well as in key names.
    EXPECT_TRUE(storage::ConfigNamesMatch("[Mys]", "[mys]"));
    EXPECT_TRUE(storage::ConfigNamesMatch("X-Citlivost", "x-citlivost"));
    // Code page 852 letters keep their case: č (9Fh) is not Č (ACh).
    EXPECT_FALSE(storage::ConfigNamesMatch("č"_cp852.view(), "Č"_cp852.view()));
    // The whole name has to match; a common beginning is not enough.
    EXPECT_FALSE(storage::ConfigNamesMatch("ab", "abc"));
    EXPECT_EQ(storage::TrimConfigName("  a b  "), "a b");
    EXPECT_EQ(storage::TrimConfigName("\ta "), "\ta");  // tabs stay
}

TEST(ConfigValues, IntegerSyntax) {
    struct Case {
        std::string text;
        bool ok;
        int32_t value;
    };
    // The accepted form is spaces, an optional sign, an optional "$" and then digits up to the
    // very end of the text. The limits depend on the sign and the base: 2147483648 is refused but
    // -2147483648 is taken, and eight hex digits fill all 32 bits, so "$ffffffff" gives -1. Length
    // alone is no error, as 299 zeros before a 5 show; only significant digits count.
    const Case cases[] = {
        {"50", true, 50},
        {"   50", true, 50},
        {"+7", true, 7},
        {"-7", true, -7},
        {"$FFFF", true, 65535},
        {"$ffffffff", true, -1},
        {"-$10", true, -16},
        {"$000000001", true, 1},  // leading zeros are not significant
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {std::string(299, '0') + "5", true, 5},
        {"50 ", false, 0},  // nothing may follow the digits
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"$", false, 0},
        {"- 5", false, 0},
        {"\t5", false, 0},
        {"1a", false, 0},
        {"$12G", false, 0},
        {"$123456789", false, 0},  // nine significant hex digits
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {std::string(300, '9'), false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so a call that reports success without storing a value is noticed.
        int32_t value = 12345;
        EXPECT_EQ(storage::ParseConfigInteger(c.text, &value), c.ok) << c.text;
        // For refused texts only the return value is checked; the 0 in those rows is a filler and
        // promises nothing about the output.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Stores a value into an 8-byte variable filled with AAh and returns the
// bytes, so that both the stored value and any overrun show.
std::vector<uint8_t> Stored(const std::string& value, storage::ConfigValueType type,
                            bool* changed) {
    // Eight bytes hold the largest image in the table, six bytes for a real or for a text of five
    // characters with its length byte, and leave at least two bytes of AAh behind it.
    std::vector<uint8_t> variable(8, 0xAA);
    *changed = storage::StoreConfigValue(value, variable.data(), type);
    return variable;
}

// Builds the expected image of the variable: the given bytes first, AAh in the rest, matching the
// filling in Stored. The index is not checked, so head may hold at most eight values. An empty
// head describes a variable that was not touched.
std::vector<uint8_t> Bytes(std::initializer_list<int> head) {
    std::vector<uint8_t> bytes(8, 0xAA);
    size_t i = 0;
    for (const int b : head) bytes[i++] = uint8_t(b);
    return bytes;
}

TEST(ConfigValues, StoringEveryKind) {
    using namespace storage;
    struct Case {
        ConfigValueType type;
        std::string value;
        bool changed;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> untouched = Bytes({});
    // Integers out of range are clamped to the limits of their kind: 70000 becomes 65535 (FF FF),
    // and -40000 becomes -32768, stored low byte first as 00 80. The 32-bit kind stops one short
    // of its minimum, so -2147483648 is stored as -2147483647. A text carries its capacity in the
    // low part of the type: CfgText | 3 turns "abcdef" into length 3 and "abc". A real too small
    // to represent is stored as 0 and counts as accepted, while one too large leaves the variable
    // alone.
    const Case cases[] = {
        {CfgUInt16, "50", true, Bytes({50, 0})},
        {CfgUInt16, " 50", true, Bytes({50, 0})},
        {CfgUInt16, "70000", true, Bytes({0xFF, 0xFF})},
        {CfgUInt16, "-1", true, Bytes({0, 0})},
        {CfgUInt16, "$FFFF", true, Bytes({0xFF, 0xFF})},
        {CfgUInt16, "50 ", false, untouched},
        {CfgUInt16, "", false, untouched},
        {CfgUInt16, "abc", false, untouched},
        {CfgUInt16 | CfgNoWrite, "7", true, Bytes({7, 0})},
        {CfgInt16, "40000", true, Bytes({0xFF, 0x7F})},
        {CfgInt16, "-40000", true, Bytes({0x00, 0x80})},
        {CfgUInt8, "300", true, Bytes({255})},
        {CfgUInt8, "-5", true, Bytes({0})},
        {CfgInt8, "-200", true, Bytes({0x80})},
        {CfgInt8, "200", true, Bytes({0x7F})},
        {CfgInt32, "-2147483648", true, Bytes({0x01, 0x00, 0x00, 0x80})},
        {CfgInt32, "$80000000", true, Bytes({0x01, 0x00, 0x00, 0x80})},
        {CfgInt32, "$7FFFFFFF", true, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {CfgBool, "1", true, Bytes({1})},
        {CfgBool, "ano", true, Bytes({1})},
        {CfgBool, "Yes", true, Bytes({1})},
        {CfgBool, "t", true, Bytes({1})},
        {CfgBool, "A", true, Bytes({1})},
        {CfgBool, "0", true, Bytes({0})},
        {CfgBool, "ne", true, Bytes({0})},
        {CfgBool, "False", true, Bytes({0})},
        {CfgBool, "", false, untouched},
        {CfgBool, " 1", false, untouched},  // the first character is the space
        {CfgBool, "x", false, untouched},
        {CfgChar, "xyz", true, Bytes({'x'})},
        {CfgChar, "", false, untouched},
        {CfgText | 3, "abcdef", true, Bytes({3, 'a', 'b', 'c'})},
        {CfgText | 3, "", true, Bytes({0})},
        {CfgText | 5, " a=b", true, Bytes({4, ' ', 'a', '=', 'b'})},
        {CfgReal, "2.5", true, Bytes({0x82, 0, 0, 0, 0, 0x20})},
        {CfgReal, "-2.5", true, Bytes({0x82, 0, 0, 0, 0, 0xA0})},
        {CfgReal, "  1", true, Bytes({0x81, 0, 0, 0, 0, 0})},
        {CfgReal, ".5", true, Bytes({0x80, 0, 0, 0, 0, 0})},
        {CfgReal, "25E-1", true, Bytes({0x82, 0, 0, 0, 0, 0x20})},
        {CfgReal, "0", true, Bytes({0, 0, 0, 0, 0, 0})},
        {CfgReal, "1e-50", true, Bytes({0, 0, 0, 0, 0, 0})},  // below the smallest real
        {CfgReal, "0." + std::string(300, '0') + "1", true, Bytes({0, 0, 0, 0, 0, 0})},
        {CfgReal, "1e39", false, untouched},  // above the largest real
        {CfgReal, std::string(300, '9'), false, untouched},
        {CfgReal, "1e99999999999", false, untouched},
        {CfgReal, "2.5 ", false, untouched},
        {CfgReal, "1.5e", false, untouched},
        {CfgReal, ".", false, untouched},
        {CfgReal, "inf", false, untouched},
        {CfgReal, "1,5", false, untouched},
        {0x0900, "5", false, untouched},  // no such kind
    };
    for (const Case& c : cases) {
        // Despite its name the flag tells whether the value was accepted; it says nothing about a
        // difference from the old content.
        bool changed = false;
        const std::vector<uint8_t> bytes = Stored(c.value, c.type, &changed);
        EXPECT_EQ(changed, c.changed) << std::hex << c.type << " " << c.value;
        // All eight bytes are compared, so a refused value that was partly stored fails here too.
        EXPECT_EQ(bytes, c.bytes) << std::hex << c.type << " " << c.value;
    }
}

TEST(ConfigValues, TextOfEveryKind) {
    using namespace storage;
    struct Case {
        ConfigValueType type;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // In a six-byte real the first byte is the exponent, with 81h for 1.0, and the top bit of the
    // last byte is the sign. For 2.5 = 1.25 * 2 the exponent is 82h and the fraction 0.25 is 20h
    // of 80h in the last byte. 7Eh stands for 2^-3, which with the sign bit gives -0.1250.
    const Case cases[] = {
        {CfgUInt16, {0xFF, 0xFF}, "65535"},
        {CfgInt16, {0xFB, 0xFF}, "-5"},
        {CfgUInt8, {200}, "200"},
        {CfgInt8, {0x80}, "-128"},
        {CfgInt32, {0x01, 0x00, 0x00, 0x80}, "-2147483647"},
        {CfgBool, {7}, "1"},
        {CfgBool, {0}, "0"},
        {CfgChar, {'Z'}, "Z"},
        {CfgText | 2, {3, 'a', 'b', 'c'}, "ab"},  // cut to the capacity
        {CfgText, {3, 'a', 'b', 'c'}, "abc"},
        {CfgReal, {0x82, 0, 0, 0, 0, 0x20}, "2.5000"},
        {CfgReal, {0x7E, 0, 0, 0, 0, 0x80}, "-0.1250"},
        {CfgReal, {0, 1, 2, 3, 4, 5}, "0.0000"},  // exponent 0 is the value 0
        {CfgReal | CfgNoWrite, {0x81, 0, 0, 0, 0, 0}, "1.0000"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> variable = c.bytes;
        // The rows list only the bytes their kind uses; the padding gives every kind a variable of
        // the same size.
        variable.resize(8, 0);
        EXPECT_EQ(FormatConfigValue(variable.data(), c.type).view(), c.text) << c.text;
    }
    // The largest real has 39 integer digits and still fits a line.
    const uint8_t largest[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    const std::string text(FormatConfigValue(largest, CfgReal).view());
    // The value is just below 2^127, about 1.7014E38. That makes 39 digits before the point, then
    // the point and four decimals, 44 characters in all.
    EXPECT_EQ(text.size(), 39u + 5u);
    EXPECT_EQ(text.substr(0, 5), "17014");
}

TEST(ConfigValues, SixByteRealRoundTrip) {
    // The last two values lie close to the ends of the range: the largest real is just under
    // 2^127, about 1.7014E38, and the smallest is 2^-128, about 2.94E-39.
    for (const double value : {1.0, -1.0, 0.1, 3.14159, 1e-30, 123456.789, 1.7e38, -3e-39}) {
        uint8_t bytes[6];
        ASSERT_TRUE(storage::DoubleToReal48(value, bytes)) << value;
        // 39 mantissa bits: a relative error of at most half a unit in 2^-39.
        EXPECT_NEAR(storage::Real48ToDouble(bytes), value, std::fabs(value) * 1e-12) << value;
    }
    uint8_t bytes[6];
    // 1.8E38 is past the largest real, and the format has no pattern for a NaN, so both
    // conversions report failure.
    EXPECT_FALSE(storage::DoubleToReal48(1.8e38, bytes));
    EXPECT_FALSE(storage::DoubleToReal48(std::nan(""), bytes));
    // Rounding up to the next power of two carries into the exponent.
    ASSERT_TRUE(storage::DoubleToReal48(2.0 - std::ldexp(1.0, -45), bytes));
    // 2 - 2^-45 has 45 one bits after the point, which a double holds exactly but 39 bits do not.
    // Rounding up overflows the mantissa, so it must become 0 and the exponent must go from 81h to
    // 82h. Without the carry the result would be 1.0.
    EXPECT_EQ(storage::Real48ToDouble(bytes), 2.0);
}

}  // namespace
