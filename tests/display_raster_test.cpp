// Raster operations on the emulated frame buffer: exact palette indices in
// VRAM and the adapter's window-call counters, on several adapter profiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "tests/support/Toolkit.h"

namespace {

using namespace display;

// The size of mode 0x101, used for byte offsets and loop bounds; the fixture asserts that the
// screen really has it.
constexpr int kWidth = 640, kHeight = 480;

// Adds both ways of moving the window, so the same expected counts hold for adapters with and
// without a window routine. Tests compare differences, not absolute values.
uint64_t WindowCalls() {
    const platform::VideoCounters& c = platform::Counters();
    return c.window_routine_calls + c.window_bios_calls;
}
// Addresses video memory directly, at y x 640 + x, without going through the bank window, so
// looking at a pixel changes neither the current bank nor the counters.
uint8_t& Pixel(int x, int y) { return platform::Vram()[size_t(y) * kWidth + size_t(x)]; }

// Every pixel of the screen: c inside x1..x2 x y1..y2, 0 elsewhere. Reports
// the first wrong pixel only, so a fault does not flood the log.
void ExpectOnlyBox(int x1, int y1, int x2, int y2, uint8_t c, const std::string& what) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A box with x1 greater than x2 contains no pixel, so the corners 0, 0, -1, -1 demand
            // that the whole screen is 0.
            const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            const uint8_t want = inside ? c : 0;
            if (Pixel(x, y) != want) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                              << int(Pixel(x, y)) << ", expected " << int(want);
                return;
            }
        }
    }
}

// A screen where neighbouring pixels differ, so XOR and misplaced writes
// show.
using support::FillPattern;

// Each test starts in mode 0x101 on the adapter named by the parameter, with no bank recorded yet.
class RasterTest : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        options.adapter = GetParam();
        ASSERT_TRUE(platform::MachineReset(options));
        input::KeyboardInit();
        platform::SetHostHooks({nullptr, support::EndUnexpectedly});
        DisplayInit();
        SetGraphicsMode(0x101);
        // A fatal failure in SetUp keeps the test body from running, so a wrong geometry cannot
        // lead to misleading pixel errors.
        ASSERT_EQ(Display().ScreenMaxX, 639);
        ASSERT_EQ(Display().ScreenMaxY, 479);
    }
};

// The first pixel costs one window call although it lies in bank 0, because kNoBank matches no
// real bank. The second finds bank 0 recorded and costs none.
TEST_P(RasterTest, FirstPixelAfterModeSetPositionsTheWindow) {
    EXPECT_EQ(Display().CurrentBank, kNoBank);
    const uint64_t before = WindowCalls();
    PutPixelRaw(3, 0, 9, kDrawCopy);
    EXPECT_EQ(WindowCalls(), before + 1);
    PutPixelRaw(4, 0, 9, kDrawCopy);
    EXPECT_EQ(WindowCalls(), before + 1);
    EXPECT_EQ(Display().CurrentBank, 0);
    ExpectOnlyBox(3, 0, 4, 0, 9, "two pixels");
}

TEST_P(RasterTest, SpanOnRow102SplitsAtTheBankBoundaryWithOneSwitch) {
    PutPixelRaw(0, 0, 0, kDrawCopy);  // bank 0 shown
    const uint64_t before = WindowCalls();
    // Row 102 starts at byte 102 x 640 = 65280 and bank 1 at 65536, so one call has to write in
    // both banks.
    HLineRaw(0, 639, 102, 5);
    EXPECT_EQ(WindowCalls(), before + 1);
    EXPECT_EQ(Display().CurrentBank, 1);
    ExpectOnlyBox(0, 102, 639, 102, 5, "row 102");
    // 256 bytes end bank 0, 384 start bank 1.
    EXPECT_EQ(platform::Vram()[65279], 0);
    EXPECT_EQ(platform::Vram()[65280], 5);
    // Byte 65536 + 383 = 65919 is 65280 + 639, the last pixel of the row; the byte after it
    // belongs to row 103.
    EXPECT_EQ(platform::Vram()[65536 + 383], 5);
    EXPECT_EQ(platform::Vram()[65536 + 384], 0);

    // Bank 1 is current now, so this span has to go back to bank 0 for its first part. XOR with
    // the colour already there gives 5 ^ 5 = 0.
    HLineXorRaw(0, 639, 102, 5);
    ExpectOnlyBox(0, 0, -1, -1, 0, "row 102 XORed away");
}

TEST_P(RasterTest, VerticalLineThroughRows101And102SwitchesOnce) {
    PutPixelRaw(0, 0, 0, kDrawCopy);
    const uint64_t before = WindowCalls();
    // The two pixels are bytes 64940 and 65580, on either side of the bank boundary at 65536, so
    // the step down one row must change the bank.
    VLineRaw(300, 101, 102, 7, kDrawCopy);
    EXPECT_EQ(WindowCalls(), before + 1);
    ExpectOnlyBox(300, 101, 300, 102, 7, "column 300");

    VLineRaw(300, 101, 102, 7, kDrawXor);
    ExpectOnlyBox(0, 0, -1, -1, 0, "column XORed away");
    // The column is 0 again at this point, so XOR leaves the plain colour 7, over 21 rows that
    // include the boundary.
    VLineRaw(300, 90, 110, 7, kDrawXor);
    ExpectOnlyBox(300, 90, 300, 110, 7, "XOR column");
}

TEST_P(RasterTest, WholeScreenBoxSwitchesOncePerBank) {
    const uint64_t before = WindowCalls();
    // No bank is recorded yet, so bank 0 counts as well. Rows that straddle a boundary must be
    // finished in one bank before the next is chosen, or the count would exceed five.
    FillBoxRaw(0, 0, 639, 479, 200);
    // 307,200 bytes lie in banks 0..4; each is chosen exactly once.
    EXPECT_EQ(WindowCalls(), before + 5);
    ExpectOnlyBox(0, 0, 639, 479, 200, "whole screen");
    EXPECT_EQ(platform::Vram()[kWidth * kHeight], 0) << "wrote past the screen";
}

// One drawing call and the box it must leave on a cleared screen.
struct ClipCase {
    const char* name;
    std::function<void()> draw;
    int x1, y1, x2, y2;  // the box expected in colour 4; x1 > x2 = nothing
};

TEST_P(RasterTest, ClippedOperationsDrawExactlyTheClippedArea) {
    // The bounds are inclusive: 100 to 200 is 101 columns.
    const auto set_clip = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        Display().ClipX1 = x1;
        Display().ClipY1 = y1;
        Display().ClipX2 = x2;
        Display().ClipY2 = y2;
    };
    // HLine takes x1, x2, y and VLine takes x, y1, y2. On a cleared screen XOR with 4 leaves 4, so
    // the XOR cases can share the same check. The box from -30000 to 30000 is wider than a signed
    // 16-bit number can express, which tests the order of clipping and size arithmetic.
    const std::vector<ClipCase> cases = {
        {"HLine ends reversed", [] { HLine(600, 20, 10, 4, kDrawCopy); }, 20, 10, 600, 10},
        {"HLine past both sides", [] { HLine(-5, 700, 10, 4, kDrawCopy); }, 0, 10, 639, 10},
        {"HLine above the clip", [] { HLine(0, 100, -1, 4, kDrawCopy); }, 1, 0, 0, 0},
        {"HLine below the clip", [] { HLine(0, 100, 480, 4, kDrawCopy); }, 1, 0, 0, 0},
        {"HLine left of the clip", [] { HLine(-20, -1, 5, 4, kDrawCopy); }, 1, 0, 0, 0},
        {"HLine XOR", [] { HLine(630, 650, 479, 4, kDrawXor); }, 630, 479, 639, 479},
        {"VLine ends reversed", [] { VLine(7, 300, 100, 4, kDrawCopy); }, 7, 100, 7, 300},
        {"VLine past both ends", [] { VLine(639, -9, 999, 4, kDrawCopy); }, 639, 0, 639, 479},
        {"VLine right of the clip", [] { VLine(640, 0, 9, 4, kDrawCopy); }, 1, 0, 0, 0},
        {"FillBox corners reversed", [] { FillBox(100, 50, 10, 5, 4, kDrawCopy); }, 10, 5, 100, 50},
        {"FillBox over the screen", [] { FillBox(-30000, -30000, 30000, 30000, 4, kDrawCopy); }, 0,
         0, 639, 479},
        {"FillBox XOR off the edge", [] { FillBox(620, 470, 700, 500, 4, kDrawXor); }, 620, 470,
         639, 479},
        {"FillBox outside", [] { FillBox(640, 0, 700, 10, 4, kDrawCopy); }, 1, 0, 0, 0},
        {"narrowed clip",
         [&] {
             set_clip(100, 100, 200, 150);
             FillBox(0, 0, 639, 479, 4, kDrawCopy);
         },
         100, 100, 200, 150},
        {"narrowed clip, filled rectangle",
         [&] {
             set_clip(100, 100, 200, 150);
             // The corners sort to 150..300 by 90..120, and the clip cuts that to 150..200 by
             // 100..120.
             Rectangle(150, 120, 300, 90, 4, kDrawFilled);
         },
         150, 100, 200, 120},
    };
    for (const ClipCase& c : cases) {
        std::memset(platform::Vram(), 0, size_t(kWidth) * kHeight);
        // Narrowed cases leave their clip behind, so the full screen is restored before each
        // drawing.
        ResetClip();
        c.draw();
        ExpectOnlyBox(c.x1, c.y1, c.x2, c.y2, 4, c.name);
    }
}

TEST_P(RasterTest, XorDrawingTwiceRestoresTheScreen) {
    // Starts from a varied picture, since on a uniform one a write to the wrong place could go
    // unnoticed.
    FillPattern();
    const std::vector<uint8_t> before(platform::Vram(), platform::Vram() + kWidth * kHeight);
    for (int pass = 0; pass < 2; ++pass) {
        FillBox(600, 90, 20, 110, 0x5A, kDrawXor);  // crosses the bank 0/1 boundary
        HLine(-10, 650, 102, 0x33, kDrawXor);
        VLine(300, 479, 0, 0x81, kDrawXor);
        PutPixelRaw(639, 479, 0xFF, kDrawXor);
        // Looks at the picture halfway through, because drawing that did nothing would also pass
        // the final comparison. Pixel (20, 90) is touched by the box alone, (0, 102) by the row
        // alone, and (300, 102) by box, row and column together.
        if (pass == 0) {
            EXPECT_EQ(Pixel(20, 90), before[90 * kWidth + 20] ^ 0x5A);
            EXPECT_EQ(Pixel(0, 102), before[102 * kWidth] ^ 0x33);
            EXPECT_EQ(Pixel(300, 102), before[102 * kWidth + 300] ^ 0x5A ^ 0x33 ^ 0x81);
        }
    }
    EXPECT_EQ(0, std::memcmp(before.data(), platform::Vram(), before.size()));
}

TEST_P(RasterTest, RectangleOutlineAndCorners) {
    // Copy: the outline only, corners in the colour.
    Rectangle(10, 20, 30, 40, 6, kDrawCopy);
    for (int y = 20; y <= 40; ++y) {
        for (int x = 10; x <= 30; ++x) {
            const bool edge = x == 10 || x == 30 || y == 20 || y == 40;
            ASSERT_EQ(Pixel(x, y), edge ? 6 : 0) << x << ", " << y;
        }
    }
    // XOR: each corner is combined twice and keeps its old colour.
    FillBoxRaw(100, 100, 200, 200, 3);
    // The corners are given in reverse, so sorting is tested too. A side pixel becomes 3 ^ 0x10 =
    // 0x13, while a corner, belonging to two sides, becomes 3 ^ 0x10 ^ 0x10 = 3.
    Rectangle(200, 200, 100, 100, 0x10, kDrawXor);
    for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {100, 200}, {200, 200}}) {
        EXPECT_EQ(Pixel(x, y), 3) << "corner " << x << ", " << y;
    }
    EXPECT_EQ(Pixel(150, 100), 3 ^ 0x10);
    EXPECT_EQ(Pixel(100, 150), 3 ^ 0x10);
    // The pixel next to a corner must be changed, so the double combination is limited to the
    // corner itself.
    EXPECT_EQ(Pixel(200, 199), 3 ^ 0x10);
    EXPECT_EQ(Pixel(150, 150), 3);
}

TEST_P(RasterTest, SecondPageLiesBelowTheVisibleOne) {
    ToggleDrawPage();
    EXPECT_EQ(Display().PageOffset, 480);
    EXPECT_EQ(Display().SecondPageSelected, 0xFF);
    // With an offset of 480 rows, row 0 lands at byte 480 x 640 = 307200, directly after the
    // visible page.
    FillBox(0, 0, 1, 0, 8, kDrawCopy);
    ToggleDrawPage();
    EXPECT_EQ(Display().PageOffset, 0);
    EXPECT_EQ(Display().SecondPageSelected, 0);
    ExpectOnlyBox(0, 0, -1, -1, 0, "visible page untouched");
    EXPECT_EQ(platform::Vram()[480 * kWidth], 8);
    EXPECT_EQ(platform::Vram()[480 * kWidth + 1], 8);
}

INSTANTIATE_TEST_SUITE_P(Adapters, RasterTest,
                         testing::Values("vbe3", "vbe2", "gran4k", "splitwin", "nowinfunc"));

}  // namespace
