// Code page 852: the one table for text conversion, the glyph code points
// of the control codes, and the compile-time literal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Cp852.h"

namespace platform {
namespace {

// Checks the conversions between code page bytes, Unicode and UTF-8 against each other and against
// known values. Text conversion must be one to one, so each byte is taken to Unicode and back.
// Glyph lookup is separate and differs from it for control codes, which have pictures on the
// screen. The literal and the UTF-8 routines are tested on Czech text and on broken sequences.
TEST(Cp852, EveryByteRoundTripsThroughUnicode) {
    std::set<char32_t> seen;
    // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code = Cp852ToUnicode(uint8_t(byte));
        // A repeated code point would leave the reverse conversion with two candidate bytes.
        EXPECT_TRUE(seen.insert(code).second)
            << "byte " << byte << " repeats U+" << std::hex << unsigned(code);
        uint8_t back = 0;
        ASSERT_TRUE(UnicodeToCp852(code, &back)) << byte;
        EXPECT_EQ(back, byte);
    }
    uint8_t byte = 0;
    EXPECT_FALSE(UnicodeToCp852(0x20AC, &byte));  // the euro sign is not in the code page
    EXPECT_FALSE(UnicodeToCp852(0x2190, &byte));  // arrows are glyphs only, never text
}

TEST(Cp852, KnownLettersAndGlyphs) {
    struct Case {
        uint8_t byte;
        char32_t text, glyph;
    };
    // Byte 0x1B stays U+001B as text but is drawn as the arrow U+2190; from 0x41 on the rows give
    // the same value for both.
    const Case cases[] = {
        {0x00, 0x0000, 0x0000}, {0x01, 0x0001, 0x263A}, {0x10, 0x0010, 0x25BA},
        {0x11, 0x0011, 0x25C4}, {0x18, 0x0018, 0x2191}, {0x19, 0x0019, 0x2193},
        {0x1A, 0x001A, 0x2192}, {0x1B, 0x001B, 0x2190}, {0x7F, 0x007F, 0x2302},
        {0x41, 0x0041, 0x0041}, {0x9F, 0x010D, 0x010D}, {0xA6, 0x017D, 0x017D},
        {0x85, 0x016F, 0x016F}, {0xD8, 0x011B, 0x011B}, {0xFD, 0x0159, 0x0159},
        {0xFF, 0x00A0, 0x00A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp852ToUnicode(c.byte), c.text) << int(c.byte);
        EXPECT_EQ(Cp852GlyphUnicode(c.byte), c.glyph) << int(c.byte);
    }
}

TEST(Cp852, LiteralConvertsAtCompileTime) {
    constexpr auto text = "Žluťoučký kůň"_cp852;
    // Thirteen characters, one byte each, although six accented letters take two bytes in UTF-8
    // and make the source 19 bytes long.
    static_assert(text.view().size() == 13);
    EXPECT_EQ(std::string(text.view()), "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5");
    std::string round;
    for (char c : text.view()) EncodeUtf8(Cp852ToUnicode(uint8_t(c)), round);
    EXPECT_EQ(round, "Žluťoučký kůň");
}

TEST(Cp852, MalformedUtf8IsRefusedOneByteAtATime) {
    const std::string bad[] = {"\x80", "\xC3", "\xE2\x82", "\xC3\x28", "\xFF"};
    for (const std::string& text : bad) {
        size_t pos = 0;
        char32_t code = 0;
        EXPECT_FALSE(DecodeUtf8(text, &pos, &code)) << text;
        // Even a refused sequence advances by one byte, so a decoding loop cannot stall; after C3
        // 28 the next call starts at 28, a valid "(".
        EXPECT_EQ(pos, 1u);
    }
}

}  // namespace
}  // namespace platform
