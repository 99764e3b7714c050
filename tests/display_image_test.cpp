// Image blocks: clipping of the put operations, transparency, and GetImage
// round trips across bank boundaries with shared and separate windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/Display.h"
#include "display/ImageBlock.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "tests/support/Toolkit.h"

namespace {

using namespace display;

// Copies rectangles between video memory and buffers and checks the result byte by byte in video
// memory itself, past the bank windows the drawing code uses. The fixture resets the machine with
// the adapter named by the test parameter, so each test runs once per adapter. Most tests start
// from a known picture, keep a copy of it, and compare the screen with that copy after the
// operation. GetImage takes inclusive corners while the put operations take a corner and a size,
// and both use rows packed without padding.
constexpr int kWidth = 640, kHeight = 480;

// Addresses the first page directly, whatever bank or drawing page is selected; x and y are not
// checked.
uint8_t& Pixel(int x, int y) { return platform::Vram()[size_t(y) * kWidth + size_t(x)]; }
using support::FillPattern;
using support::Screen;

class ImageTest : public testing::TestWithParam<const char*> {
  protected:
    // The adapter has to be chosen in the reset, before DisplayInit and SetGraphicsMode run on the
    // machine it describes.
    void SetUp() override {
        platform::MachineOptions options;
        options.adapter = GetParam();
        ASSERT_TRUE(platform::MachineReset(options));
        input::KeyboardInit();
        platform::SetHostHooks({nullptr, support::EndUnexpectedly});
        DisplayInit();
        SetGraphicsMode(0x101);
    }
};

TEST_P(ImageTest, GetThenPutLeavesTheScreenUnchangedAcrossABankBoundary) {
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    // Row 102 of this rectangle runs from bank 0 into bank 1.
    std::vector<uint8_t> block(101 * 4);
    GetImage(200, 100, 300, 103, block.data());
    for (int y = 100; y <= 103; ++y) {
        for (int x = 200; x <= 300; ++x) {
            ASSERT_EQ(block[size_t(y - 100) * 101 + size_t(x - 200)], before[y * kWidth + x]);
        }
    }
    // Wiping the area first makes the put prove itself; without this, a PutImage that wrote
    // nothing would pass.
    FillBox(200, 100, 300, 103, 0, kDrawCopy);
    PutImage(200, 100, 101, 4, block.data());
    EXPECT_EQ(before, Screen());

    // A band of whole rows across the boundary, also put transparently
    // (its zero bytes leave the screen as it is).
    std::vector<uint8_t> band(kWidth * 5);
    GetImage(0, 100, 639, 104, band.data());
    EXPECT_TRUE(std::equal(band.begin(), band.end(), before.begin() + 100 * kWidth));
    FillBox(0, 100, 639, 104, 0, kDrawCopy);
    PutImage(0, 100, 640, 5, band.data());
    EXPECT_EQ(before, Screen());
    // The background must be 0 here: the transparent put skips the zero bytes of the band, and the
    // wiped screen supplies them.
    FillBox(0, 100, 639, 104, 0, kDrawCopy);
    PutImageTransparent(0, 100, 640, 5, band.data());
    EXPECT_EQ(before, Screen());

    // Whole screen both ways, through all five banks.
    std::vector<uint8_t> all(kWidth * kHeight);
    GetImage(0, 0, 639, 479, all.data());
    EXPECT_EQ(before, all);
    // Filled with 1 and not 0, so that a zero byte the put failed to write would show too.
    FillBoxRaw(0, 0, 639, 479, 1);
    PutImage(0, 0, 640, 480, all.data());
    EXPECT_EQ(before, Screen());
}

TEST_P(ImageTest, GetImageKeepsCurrentBankTrueToTheWriteWindow) {
    FillPattern();
    // Gives the test a known start, with CurrentBank and the write window both at 0.
    PutPixelRaw(0, 0, 1, kDrawCopy);  // write window on bank 0
    std::array<uint8_t, 40> block{};
    GetImage(0, 300, 9, 303, block.data());  // rows in bank 2 and 3
    if (Display().ReadWindow != Display().WriteWindow) {
        // With separate windows the reads move the other window, so CurrentBank, which follows the
        // write window, must still be 0.
        EXPECT_EQ(Display().CurrentBank, 0);
        uint16_t position = 0xFFFF;
        // Asks the video BIOS where the window really is instead of relying on CurrentBank. The
        // position starts as 0xFFFF, so a call that stored nothing fails the check.
        platform::VbeWindowControl(1, uint8_t(Display().WriteWindow), &position);
        EXPECT_EQ(position, 0) << "the write window moved";
    } else {
        // One window serves both directions, so it stays where the last row was read: 303 * 640 =
        // 193,920, which is bank 2.
        EXPECT_EQ(Display().CurrentBank, (303 * kWidth) >> 16);
    }
    // Whatever window moved, the next write lands where it should.
    PutPixelRaw(5, 0, 77, kDrawCopy);
    // If CurrentBank wrongly said 0 while the window stood at bank 2, this pixel would land at
    // byte 131,077, that is x 517 in row 204.
    EXPECT_EQ(Pixel(5, 0), 77);
    PutPixelRaw(5, 301, 78, kDrawCopy);
    EXPECT_EQ(Pixel(5, 301), 78);
}

// Where a 16 x 16 block is put and the inclusive part of the screen it should cover. The entry 1,
// 0, 0, 0 makes the inside test false for every pixel.
struct ClipCase {
    int16_t x, y;
    int visible_x1, visible_y1, visible_x2, visible_y2;  // screen area; x1 > x2 = none
};

TEST_P(ImageTest, PutImageClipsAndKeepsTheSourceRowStride) {
    std::array<uint8_t, 256> block;
    // Values run from 1 to 255 and the last byte wraps to 0. The transparent put skips that byte,
    // but the cleared screen holds 0 there as well, so one expectation serves both kinds of put.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i + 1);
    const ClipCase cases[] = {
        {-4, -4, 0, 0, 11, 11},          // bottom-right 12 x 12
        {630, 470, 630, 470, 639, 479},  // top-left 10 x 10
        {-16, 0, 1, 0, 0, 0},            // right edge just left of the clip
        {0, -16, 1, 0, 0, 0},            // bottom edge just above the clip
        {640, 0, 1, 0, 0, 0},           {0, 480, 1, 0, 0, 0}, {-32768, -32768, 1, 0, 0, 0},
        {250, 95, 250, 95, 265, 110},  // whole; row 102 crosses into bank 1
    };
    for (const bool transparent : {false, true}) {
        for (const ClipCase& c : cases) {
            std::memset(platform::Vram(), 0, size_t(kWidth) * kHeight);
            if (transparent) {
                PutImageTransparent(c.x, c.y, 16, 16, block.data());
            } else {
                PutImage(c.x, c.y, 16, 16, block.data());
            }
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = x >= c.visible_x1 && x <= c.visible_x2 &&
                                        y >= c.visible_y1 && y <= c.visible_y2;
                    // The source index counts from the unclipped corner in rows of 16, not of the
                    // visible width. For the block at -4, -4, pixel 0, 0 takes byte 4 * 16 + 4 =
                    // 68, whose value is 69. Checking the whole screen also catches writes outside
                    // the visible part.
                    const uint8_t want = inside ? block[(y - c.y) * 16 + (x - c.x)] : 0;
                    ASSERT_EQ(Pixel(x, y), want)
                        << "block at " << c.x << ", " << c.y << (transparent ? " transparent" : "")
                        << ": pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST_P(ImageTest, TransparentPutSkipsColourZeroOnly) {
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    const std::array<uint8_t, 6> zeros{};
    PutImageTransparent(10, 10, 3, 2, zeros.data());
    EXPECT_EQ(before, Screen());

    const std::array<uint8_t, 6> mixed = {0, 9, 0, 8, 0, 7};
    // The rows are 0 9 0 and 8 0 7, and their third column falls at x = 640. Unclipped, the 7
    // would appear at x 0 of row 103.
    PutImageTransparent(638, 101, 3, 2, mixed.data());  // clipped at x = 639
    EXPECT_EQ(Pixel(638, 101), before[101 * kWidth + 638]);
    EXPECT_EQ(Pixel(639, 101), 9);
    EXPECT_EQ(Pixel(638, 102), 8);
    EXPECT_EQ(Pixel(639, 102), before[102 * kWidth + 639]);

    PutImage(10, 10, 3, 2, zeros.data());
    for (int x = 10; x < 13; ++x) EXPECT_EQ(Pixel(x, 10) | Pixel(x, 11), 0);
}

TEST_P(ImageTest, EmptyBlocksAndMissingBuffersDoNothing) {
    FillPattern();
    const std::vector<uint8_t> before = Screen();
    // A single byte is enough, because a block without width or height must return before it reads
    // any pixels.
    const uint8_t one = 5;
    PutImage(10, 10, 0, 5, &one);
    PutImage(10, 10, 5, 0, &one);
    PutImageTransparent(10, 10, 0, 0, &one);
    PutImage(10, 10, 4, 4, nullptr);
    GetImage(0, 0, 9, 9, nullptr);
    EXPECT_EQ(before, Screen());

    // Rectangles outside the screen or reversed would read beyond video
    // memory or overrun the buffer; they leave the buffer alone.
    std::array<uint8_t, 4> guard = {1, 2, 3, 4};
    // In turn: reversed in x, reversed in y, one column off the left edge, one column off the
    // right edge.
    GetImage(5, 0, 4, 0, guard.data());
    GetImage(0, 5, 0, 4, guard.data());
    GetImage(-1, 0, 0, 0, guard.data());
    GetImage(639, 479, 640, 479, guard.data());
    EXPECT_EQ(guard, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST_P(ImageTest, BlocksGoToTheDrawingPage) {
    const std::array<uint8_t, 4> block = {1, 2, 3, 4};
    ToggleDrawPage();
    PutImage(0, 0, 2, 2, block.data());
    std::array<uint8_t, 4> back{};
    GetImage(0, 0, 1, 1, back.data());
    ToggleDrawPage();
    EXPECT_EQ(back, block);
    EXPECT_EQ(Pixel(0, 0), 0);
    // Two rows of two pixels at the start of the second page: bytes 307,200 and 307,201, then
    // 307,840 and 307,841.
    EXPECT_EQ(platform::Vram()[480 * kWidth + 1], 2);
    EXPECT_EQ(platform::Vram()[481 * kWidth], 3);
}

// GetImageKeepsCurrentBankTrueToTheWriteWindow chooses its expectation from the windows it finds,
// not from these names, so an adapter added here needs no change there.
INSTANTIATE_TEST_SUITE_P(Adapters, ImageTest,
                         testing::Values("vbe3", "gran4k", "splitwin", "nowinfunc"));

}  // namespace
