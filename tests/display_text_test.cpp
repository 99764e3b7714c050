// Text output on the emulated frame buffer: measuring and alignment, the
// inline codes in the three markup modes, clipping, XOR, the style stack,
// text fields, hostile texts, and a line of Czech text against its golden
// image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Alloc.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "platform/Cp852.h"
#include "platform/Dac.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "support/Support.h"

namespace {

using namespace display;
using platform::operator""_cp852;

constexpr int kWidth = 640, kHeight = 480;

// Rows lie one after another, kWidth bytes each and one byte a pixel, so (2, 1) is byte 642. The
// coordinates are not checked; a caller must keep them inside the screen.
uint8_t& Pixel(int x, int y) { return platform::Vram()[size_t(y) * kWidth + size_t(x)]; }
// A copy, not a view: a snapshot taken before a drawing keeps the old pixels for the comparison
// afterwards.
std::vector<uint8_t> Screen() { return {platform::Vram(), platform::Vram() + kWidth * kHeight}; }
void ClearScreen() { std::memset(platform::Vram(), 0, kWidth * kHeight); }
// Gives neighbours different values, so a stray or shifted write shows up. The sum wraps at 256:
// one pixel to the right adds 7, one row down adds 640 * 7 + 1 = 4481, which is 129 modulo 256.
void FillPattern() {
    for (int i = 0; i < kWidth * kHeight; ++i) platform::Vram()[i] = uint8_t(i * 7 + i / 640);
}

// Glyph row r of code c in the test fonts: differing from row to row and
// code to code.
uint8_t GlyphRow(int c, int r) { return uint8_t(c * 37 + r * 101 + 1); }

// Boots a fresh machine for each test and owns the one font that is selected at the start. A test
// that loads a further font must free it itself, since TearDown releases font_ only.
class TextTest : public testing::Test {
  protected:
    void SetUp() override { Boot(platform::MachineOptions{}); }
    void TearDown() override { FreeFont(font_); }
    // The graphics mode must give kWidth x kHeight pixels of one byte, because Pixel and Screen
    // compute addresses from these constants. The font comes last, as SelectFont also sets the
    // text state the tests start from. A failed assertion here leaves Boot at once, and gtest then
    // skips the test body.
    void Boot(platform::MachineOptions options) {
        ASSERT_TRUE(platform::MachineReset(options));
        input::KeyboardInit();
        DisplayInit();
        SetGraphicsMode(0x101);
        UseFont(8);
    }
    // Builds a font file in memory and makes it current. It may be called again within a test to
    // change the height: the old glyphs are freed first, and on the first call font_ is still
    // empty.
    void UseFont(uint8_t h) {
        FreeFont(font_);
        // The header is height, advance and scale. The scale byte holds Y in the high and X in the
        // low half, so 0x11 is 1 x 1. Then come 256 glyphs of h bytes, one byte a row, which makes
        // 2051 bytes for h = 8.
        std::vector<uint8_t> bytes = {h, 8, 0x11};
        for (int c = 0; c < 256; ++c) {
            for (int r = 0; r < h; ++r) bytes.push_back(GlyphRow(c, r));
        }
        ReadFontBytes(font_, bytes.data(), bytes.size());
        ASSERT_NE(font_.glyphs, nullptr);
        SelectFont(font_, true);
    }
    // Every pixel of the cell at (x, y) of code c drawn at scale sx x sy
    // in colour, the rest of the cell 0.
    void ExpectGlyph(int x, int y, int c, int sx, int sy, uint8_t colour) {
        // Dividing by the scale leads from a screen pixel back to its glyph bit. Row 0 of 'A' is
        // 65 * 37 + 1 = 2406, or 0x66 in a byte, so at sx = 1 columns 1, 2, 5 and 6 are ink, and
        // at sx = 2 columns 2 to 5 and 10 to 13.
        for (int r = 0; r < Text().FontHeight * sy; ++r) {
            for (int col = 0; col < 8 * sx; ++col) {
                const bool ink = GlyphRow(c, r / sy) & (0x80 >> (col / sx));
                ASSERT_EQ(Pixel(x + col, y + r), ink ? colour : 0)
                    << "code " << c << " at (" << x + col << ", " << y + r << ")";
            }
        }
    }
    BitmapFont font_;
};

struct MeasureCase {
    const char* text;
    // Horizontal alignment runs 0 left, 1 centre, 2 right; vertical runs 0 bottom, 1 middle, 2
    // top. Markup mode 1 obeys the inline codes, 2 shows them as ordinary characters, 3 drops
    // them.
    uint8_t markup, align_h, align_v;
    uint16_t percent;
    // The offsets lead from the drawing position to the top left corner of the box. They include
    // the alignment and the moves made by x and y codes.
    int width, height, offset_x, offset_y;
};

TEST_F(TextTest, MeasuresTextsWithCodesAndAlignments) {
    UseFont(14);
    // Cells are 8 x 14. The h code widens a glyph but not the advance: in "%%h002AB" B starts at 8
    // and is 16 wide, so 24. In "%%r016AB" B starts at 16 and is 8 wide, again 24. With
    // "%%y-05A%%YB" A covers rows -5 to 8 and B 0 to 13, together 19. A malformed code counts as
    // plain characters, so "%%z01" is 5 * 8 = 40. Codes that leave no character give 1 x 1, while
    // an empty text is 0 wide and one line high.
    const MeasureCase cases[] = {
        {"abc", 1, 0, 2, 100, 24, 14, 0, 0},
        {"abc", 1, 1, 1, 100, 24, 14, -12, -7},
        {"abc", 1, 2, 0, 100, 24, 14, -24, -14},
        {"", 1, 0, 2, 100, 0, 14, 0, 0},
        {"", 1, 2, 0, 100, 0, 14, 0, -14},
        {"%%x010A", 1, 0, 2, 100, 8, 14, 10, 0},
        {"%%x020A", 1, 0, 2, 50, 8, 14, 10, 0},
        {"%%b012Red%%B", 1, 0, 2, 100, 24, 14, 0, 0},
        {"%%b012%%B", 1, 0, 2, 100, 1, 1, 0, 0},
        {"%%z001", 1, 0, 2, 100, 8, 14, 0, 0},
        {"%%z01", 1, 0, 2, 100, 40, 14, 0, 0},
        {"%%z300", 1, 0, 2, 100, 8, 14, 0, 0},
        {"ab%%", 1, 0, 2, 100, 32, 14, 0, 0},
        {"%%q12", 1, 0, 2, 100, 40, 14, 0, 0},
        {"%%x0a1A", 1, 0, 2, 100, 56, 14, 0, 0},
        {"%%h002AB", 1, 0, 2, 100, 24, 14, 0, 0},
        {"%%r016AB", 1, 0, 2, 100, 24, 14, 0, 0},
        {"%%v002A%%VB", 1, 0, 2, 100, 16, 28, 0, 0},
        {"%%y-05A%%YB", 1, 0, 2, 100, 16, 19, 0, -5},
        {"%%x-20A", 1, 2, 2, 100, 8, 14, -28, 0},
        {"%%b012", 2, 0, 2, 100, 48, 14, 0, 0},
        {"%%b012Red", 3, 0, 2, 100, 24, 14, 0, 0},
        {"%%z001", 3, 0, 2, 100, 1, 1, 0, 0},
        {"%%x010A", 3, 0, 2, 100, 8, 14, 0, 0},
    };
    for (const MeasureCase& c : cases) {
        Text().TextMarkupMode = c.markup;
        // Scales the distance of a move: "%%x020A" at 50 percent shifts by 10, as "%%x010A" does
        // at 100.
        Text().MarkupScalePercent = c.percent;
        SetTextAlign(c.align_h, c.align_v);
        MeasureText(c.text);
        const TextExtentBox& e = Text().TextExtent;
        EXPECT_EQ(e.ExtentWidth, c.width) << c.text << " mode " << int(c.markup);
        EXPECT_EQ(e.ExtentHeight, c.height) << c.text << " mode " << int(c.markup);
        EXPECT_EQ(e.ExtentOffsetX, c.offset_x) << c.text << " mode " << int(c.markup);
        EXPECT_EQ(e.ExtentOffsetY, c.offset_y) << c.text << " mode " << int(c.markup);
        EXPECT_EQ(Text().TextScaleX, 1);  // codes never outlast the call
        EXPECT_EQ(Text().TextScaleY, 1);
        EXPECT_EQ(Text().TextAdvance, 8);
    }
}

TEST_F(TextTest, WidthsHeightsAndScaleSettings) {
    // Three characters 16 apart take 48 pixels, and 8 glyph rows at scale 3 take 24.
    SetTextScale(2, 3, 16);
    EXPECT_EQ(TextWidthOfChars(3), 48);
    EXPECT_EQ(TextWidthOfChars(0), 0);
    EXPECT_EQ(TextHeight(), 24);
    SetTextScale(0, 0, 0);  // zeros keep the settings
    EXPECT_EQ(Text().TextScaleX, 2);
    EXPECT_EQ(Text().TextScaleY, 3);
    EXPECT_EQ(Text().TextAdvance, 16);
    // Moves the alignment off its defaults, so that the checks below can prove that selecting a
    // font with true resets it along with scale and advance.
    SetTextAlign(1, 1);
    SelectFont(font_, true);
    EXPECT_EQ(Text().TextScaleX, 1);
    EXPECT_EQ(Text().TextAdvance, 8);
    EXPECT_EQ(Text().TextAlignH, 0);
    EXPECT_EQ(Text().TextAlignV, 2);
}

// Two drawings that must give the same screen, the second one not empty.
struct SameDrawing {
    const char* text_a;
    uint8_t markup_a;
    int x_a;
    uint8_t colour_a;
    // The b side is the reference and is drawn first. It may use another mode, position or base
    // colour, as long as the resulting pixels are meant to be equal.
    const char* text_b;
    uint8_t markup_b;
    int x_b;
    uint8_t colour_b;
};

TEST_F(TextTest, InlineCodesDrawLikeThePlainTextTheyStandFor) {
    // In the second case both colours of the b text are set by codes, so its base colour 9 must
    // not show, and %%B on the a side must return to 5, not to a fixed colour. "%%z300A" shows
    // that a character code above 255 draws nothing yet takes one advance of 8. In the mode 2 case
    // the reference spells each percent sign as character 37.
    const SameDrawing cases[] = {
        {"%%b012Red%%B", 1, 100, 5, "Red", 1, 100, 12},
        {"%%b012R%%Bed", 1, 100, 5, "%%b012R%%b005ed", 1, 100, 9},
        {"%%x010A", 1, 100, 5, "A", 1, 110, 5},
        {"%%z001", 1, 100, 5, "\x01", 1, 100, 5},
        {"%%z300A", 1, 100, 5, "%%x008A", 1, 100, 5},
        {"%%h002%%HA", 1, 100, 5, "A", 1, 100, 5},
        {"%%y010A%%YB", 1, 100, 5, "%%y010A%%y-10B", 1, 100, 5},
        {"%%b012A%%0B", 1, 100, 5, "%%b012A%%BB", 1, 100, 5},
        {"%%z01", 1, 100, 5, "%%z01", 2, 100, 5},
        {"ab%%", 1, 100, 5, "ab%%", 2, 100, 5},
        {"%%q12", 1, 100, 5, "%%q12", 2, 100, 5},
        {"%%x0a1A", 1, 100, 5, "%%x0a1A", 2, 100, 5},
        {"%%b012", 2, 100, 5, "%%z037%%z037b012", 1, 100, 5},
        {"%%b012Red", 3, 100, 5, "Red", 1, 100, 5},
        {"%%x010%%z065", 3, 100, 5, "", 1, 100, 5},
    };
    for (const SameDrawing& c : cases) {
        ClearScreen();
        Text().TextMarkupMode = c.markup_b;
        DrawText(int16_t(c.x_b), 50, c.colour_b, kDrawCopy, c.text_b);
        const std::vector<uint8_t> expected = Screen();
        ClearScreen();
        Text().TextMarkupMode = c.markup_a;
        DrawText(int16_t(c.x_a), 50, c.colour_a, kDrawCopy, c.text_a);
        EXPECT_TRUE(Screen() == expected) << c.text_a << " mode " << int(c.markup_a);
        // Two blank screens would compare equal, so a reference with text must leave pixels. Only
        // the case with an empty reference expects a blank screen.
        if (std::string_view(c.text_b).empty()) {
            EXPECT_EQ(Screen(), std::vector<uint8_t>(kWidth * kHeight, 0));
        } else {
            EXPECT_NE(expected, std::vector<uint8_t>(kWidth * kHeight, 0)) << c.text_b;
        }
    }
}

TEST_F(TextTest, GlyphsLandOnTheirPixelsAtEveryScaleAndAlignment) {
    DrawText(10, 20, 7, kDrawCopy, "AB");
    ExpectGlyph(10, 20, 'A', 1, 1, 7);
    ExpectGlyph(18, 20, 'B', 1, 1, 7);
    ClearScreen();
    // At scale 2 a glyph is 16 wide, but the advance is 20: B starts at 120 and four blank columns
    // lie between the two cells.
    SetTextScale(2, 3, 20);
    DrawText(100, 100, 9, kDrawCopy, "AB");
    ExpectGlyph(100, 100, 'A', 2, 3, 9);
    ExpectGlyph(120, 100, 'B', 2, 3, 9);
    ClearScreen();
    SetTextScale(1, 1, 8);
    SetTextAlign(kAlignRight, kAlignBottom);  // ends at x - 1, last row y - 1
    DrawText(316, 208, 4, kDrawCopy, "AB");
    ExpectGlyph(300, 200, 'A', 1, 1, 4);
    ExpectGlyph(308, 200, 'B', 1, 1, 4);
    ClearScreen();
    // "AB" is 16 x 8, so centring on (308, 204) puts its corner at (308 - 8, 204 - 4) = (300,
    // 200).
    SetTextAlign(kAlignCentre, kAlignMiddle);
    DrawText(308, 204, 4, kDrawCopy, "AB");
    ExpectGlyph(300, 200, 'A', 1, 1, 4);
    // A scale of 0 draws nothing; a font without glyphs draws nothing.
    ClearScreen();
    SetTextAlign(0, 2);
    // Characters of scale 0 still advance: A and B use up 10 and 18, so C lands at 26.
    DrawText(10, 10, 4, kDrawCopy, "%%h000AB%%HC");
    ExpectGlyph(26, 10, 'C', 1, 1, 4);
    EXPECT_EQ(Pixel(10, 10) | Pixel(18, 10), 0);
    BitmapFont empty;
    SelectFont(empty, false);
    // C is still on the screen, so the drawing without glyphs is compared with a snapshot rather
    // than with a blank screen.
    const std::vector<uint8_t> before = Screen();
    DrawText(10, 10, 4, kDrawCopy, "AB");
    EXPECT_TRUE(Screen() == before);
}

TEST_F(TextTest, ClipsAtTheRightEdgeByWholeCharacterStarts) {
    Display().ClipX2 = 100;
    // A would cover 95 to 102, past the edge at 100, and not even its first six columns are drawn.
    DrawText(95, 10, 3, kDrawCopy, "AB");  // the first cell does not fit
    EXPECT_EQ(Screen(), std::vector<uint8_t>(kWidth * kHeight, 0));
    // A later character that starts inside is cut instead: C covers 96 to 103 and keeps its five
    // columns up to 100, and D would start at 104, outside.
    DrawText(80, 10, 3, kDrawCopy, "ABCD");
    ExpectGlyph(80, 10, 'A', 1, 1, 3);
    ExpectGlyph(88, 10, 'B', 1, 1, 3);
    for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
            const bool ink = col < 5 && (GlyphRow('C', r) & (0x80 >> col));
            ASSERT_EQ(Pixel(96 + col, 10 + r), ink ? 3 : 0) << col << ", " << r;
        }
    }
    // Left, top and bottom edges cut the cells themselves.
    ResetClip();
    // The edges are inclusive, so of the cell at (0, 100) columns 4 to 7 and rows 2 to 5 stay
    // visible.
    Display().ClipX1 = 4;
    Display().ClipY1 = 102;
    Display().ClipY2 = 105;
    DrawText(0, 100, 3, kDrawCopy, "A");
    for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
            const bool visible = col >= 4 && r >= 2 && r <= 5;
            const bool ink = visible && (GlyphRow('A', r) & (0x80 >> col));
            ASSERT_EQ(Pixel(col, 100 + r), ink ? 3 : 0) << col << ", " << r;
        }
    }
}

TEST_F(TextTest, XorTwiceRestoresTheScreen) {
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    // The wide c covers 24 pixels but advances by 8, so d overlaps it. Such pixels are inverted
    // more than once within one drawing, and the second drawing must still undo them.
    const char* text = "Ab%%h003c%%Hd%%v002e";
    DrawText(250, 100, 0x5A, kDrawXor, text);
    EXPECT_FALSE(Screen() == before);
    DrawText(250, 100, 0x5A, kDrawXor, text);
    EXPECT_TRUE(Screen() == before);
}

// A small deterministic generator, so the hostile texts are the same in
// every run.
uint32_t NextRandom(uint32_t& seed) {
    // The state wraps modulo 2^32 and is carried on by the reference. The low bits of such a
    // generator repeat after a few steps, so the result drops the lowest eight.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

TEST_F(TextTest, HostileTextsStayInsideTheClipRectangle) {
    static constexpr const char* kPieces[] = {
        "%%",     "%",      "b",      "h",      "r",      "v",      "x",      "y",
        "z",      "B",      "H",      "R",      "V",      "Y",      "0",      "999",
        "-99",    "000",    "-1",     "5",      "A",      "\xFF",   "%%z999", "%%z-99",
        "%%h-99", "%%v999", "%%x999", "%%x-99", "%%y999", "%%r-99", "%%h999", "%%z255"};
    // Two extremes come first: nothing but percent signs, and 42 moves of 999, together 41958
    // pixels, more than a 16-bit signed coordinate can hold.
    std::vector<std::string> texts = {std::string(255, '%'), ""};
    for (int i = 0; i < 42; ++i) texts[1] += "%%x999";
    uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        std::string text;
        while (text.size() < 255) text += kPieces[NextRandom(seed) % std::size(kPieces)];
        // Cutting at 255 characters can split a piece, so texts may end in the middle of a code.
        texts.push_back(text.substr(0, 255));
    }
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    Display().ClipX1 = 200;
    Display().ClipY1 = 100;
    Display().ClipX2 = 439;
    Display().ClipY2 = 379;
    const size_t free_before = platform::HeapMemAvail();
    for (const std::string& text : texts) {
        for (uint8_t markup : {1, 2, 3}) {
            Text().TextMarkupMode = markup;
            // Positions run from -30 to 669 and from -30 to 509, so texts start beyond each side
            // of the screen as well as inside it.
            DrawText(int16_t(NextRandom(seed) % 700) - 30, int16_t(NextRandom(seed) % 540) - 30,
                     uint8_t(NextRandom(seed)), uint8_t(NextRandom(seed) % 3), text);
            MeasureText(text);
            ASSERT_EQ(Text().TextScaleX, 1);
            ASSERT_EQ(Text().TextAdvance, 8);
        }
    }
    // Drawing and measuring must give back whatever they take from the emulated heap, also for
    // malformed codes.
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    const std::vector<uint8_t> after = Screen();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x >= 200 && x <= 439 && y >= 100 && y <= 379) continue;
            ASSERT_EQ(after[size_t(y) * kWidth + x], before[size_t(y) * kWidth + x])
                << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(TextTest, StyleStackRestoresAndSkipsWhenTheHeapIsShort) {
    PopTextStyle();  // empty: nothing happens
    PeekTextStyle();
    EXPECT_EQ(Text().TextAdvance, 8);
    BitmapFont other;
    // 3 header bytes and 256 glyphs of 4 rows. The scale byte 0x23 means Y 2 and X 3.
    std::vector<uint8_t> bytes(3 + 256 * 4, 0x18);
    bytes[0] = 4, bytes[1] = 12, bytes[2] = 0x23;
    ReadFontBytes(other, bytes.data(), bytes.size());

    PushTextStyle();  // the test font, 1 x 1, advance 8, (0, 2)
    SelectFont(other, true);
    SetTextAlign(2, 1);
    PushTextStyle();  // the other font, 3 x 2, advance 12, (2, 1)
    SelectFont(font_, true);
    // Peek applies the top entry and leaves it on the stack, which is why the first pop below
    // yields the other font once more and only the second one the test font.
    PeekTextStyle();
    EXPECT_EQ(Text().FontGlyphs, other.glyphs);
    EXPECT_EQ(Text().FontHeight, 4);
    EXPECT_EQ(Text().TextScaleX, 3);
    EXPECT_EQ(Text().TextScaleY, 2);
    EXPECT_EQ(Text().TextAdvance, 12);
    EXPECT_EQ(Text().TextAlignH, 2);
    EXPECT_EQ(Text().TextAlignV, 1);
    PopTextStyle();
    EXPECT_EQ(Text().FontGlyphs, other.glyphs);
    PopTextStyle();
    EXPECT_EQ(Text().FontGlyphs, font_.glyphs);
    EXPECT_EQ(Text().TextScaleX, 1);
    EXPECT_EQ(Text().TextAlignH, 0);
    EXPECT_EQ(Text().TextStyleStack, nullptr);

    // With the heap used up, a push is skipped and the next pop restores
    // the entry below.
    PushTextStyle();
    std::vector<void*> blocks;
    // Takes blocks of each size until none is left, then halves the size down to 1 byte, so that
    // no gap remains for a style entry. The inner loop ends only because a failed AllocBlock
    // leaves p null.
    for (int32_t size = common::kMaxBlockBytes; size > 0; size /= 2) {
        for (void* p = nullptr;;) {
            common::AllocBlock(p, size);
            if (p == nullptr) break;
            blocks.push_back(p);
        }
    }
    // Changes the style after the successful push, so the pop at the end has something to restore.
    SelectFont(other, true);
    TextStyle* const top = Text().TextStyleStack;
    PushTextStyle();
    EXPECT_EQ(Text().TextStyleStack, top);
    for (void*& p : blocks) common::FreeBlock(p);
    PopTextStyle();
    EXPECT_EQ(Text().FontGlyphs, font_.glyphs);
    EXPECT_EQ(Text().TextStyleStack, nullptr);
    // Freed only now: stack entries and the current style refer to the glyphs by pointer, and the
    // last pop has made the test font current again.
    FreeFont(other);
}

TEST_F(TextTest, TextFieldClearsABoxAroundTheText) {
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    DrawTextField(100, 50, 15, 1, "AB");
    for (int y = 45; y < 65; ++y) {
        for (int x = 90; x < 125; ++x) {
            // The text covers 100 to 115 and 50 to 57; the box adds two pixels at the sides and
            // one above and below. The loops reach further out to see that the pattern around it
            // is untouched.
            const bool in_box = x >= 98 && x <= 117 && y >= 49 && y <= 58;
            const bool in_text = x >= 100 && x <= 115 && y >= 50 && y <= 57;
            if (!in_box) {
                ASSERT_EQ(Pixel(x, y), before[size_t(y) * kWidth + x]) << x << ", " << y;
                continue;
            }
            const int c = x < 108 ? 'A' : 'B';
            // in_text has to be tested first: for x = 98 the shift count would be -2, which is
            // undefined.
            const bool ink = in_text && (GlyphRow(c, y - 50) & (0x80 >> ((x - 100) % 8)));
            ASSERT_EQ(Pixel(x, y), ink ? 15 : 1) << x << ", " << y;
        }
    }
    // An empty text still clears a box of the line height.
    DrawTextField(300, 50, 15, 2, "");
    // With no width the box is just its margins, columns 298 to 301 and rows 49 to 58. The pattern
    // holds 124 at (302, 58) and 246 at (301, 59), so neither can be mistaken for the fill colour
    // 2.
    EXPECT_EQ(Pixel(298, 49), 2);
    EXPECT_EQ(Pixel(301, 58), 2);
    EXPECT_NE(Pixel(302, 58), 2);
    EXPECT_NE(Pixel(301, 59), 2);
}

// Does without the fixture because it needs the font from the data files, and therefore does the
// start-up steps and the freeing of the font itself.
TEST(TextGolden, CzechLineWithArrows) {
    platform::MachineOptions options;
    // The data files are found where the build puts them.
    const char* data[] = {ZUVROL_BUILD_DATA_DIR};
    platform::DosSetDataDirectories(data, 1);
    ASSERT_TRUE(platform::MachineReset(options));
    input::KeyboardInit();
    DisplayInit();
    SetGraphicsMode(0x101);
    BitmapFont font;
    LoadFont(font, "vtdflt.fnt");
    ASSERT_NE(font.glyphs, nullptr);
    SelectFont(font, true);
    // Covers exactly the 320 x 32 pixels that are copied into the picture below.
    FillBox(0, 0, 319, 31, 7, kDrawCopy);
    // Codes below 32 are drawn as glyphs like others; in this code page these four are arrows.
    const std::string arrows = "\x1B \x18 \x1A \x19";
    // The suffix turns the literal into code page 852, where each accented letter is one byte and
    // so one glyph.
    DrawText(4, 4, 0, kDrawCopy, "Příliš žluťoučký kůň úpěl ďábelské ódy."_cp852);
    DrawText(4, 14, 1, kDrawCopy, "ŽLUŤOUČKÝ KŮŇ, Ěščřžýáíé"_cp852);
    // The doubled width needs the advance of 16 as well, since h alone would leave the wide glyphs
    // overlapping at 8.
    DrawText(4, 24, 4, kDrawCopy, "%%h002%%r016" + arrows + "%%0 " + arrows);
    FreeFont(font);
    host::Picture image;
    image.width = 320;
    image.height = 32;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) image.indices.push_back(Pixel(x, y));
    }
    for (int i = 0; i < 256 * 3; ++i) {
        // Widens a 6-bit DAC level to 8 bits by repeating its top bits below: 0 stays 0, 21
        // becomes 84 + 1 = 85 and 63 becomes 252 + 3 = 255, so full brightness is reached.
        const uint8_t v = platform::DacTable()[i];
        image.palette.push_back(uint8_t(v << 2 | v >> 4));
    }
    EXPECT_TRUE(support::MatchesGolden("text_czech_line", image));
}

}  // namespace
