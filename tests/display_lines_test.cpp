// Lines and bevelled boxes on the emulated frame buffer: the worked
// examples, the pattern phase across clipping, and XOR at shared corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/Display.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"

namespace {

using namespace display;

// Draws lines and bevelled boxes on a cleared or patterned screen and compares the pixels in video
// memory with hand-worked points, with a rule for the pattern, or with pixel counts. Drawn turns
// the first page into the set of its non-zero points, so tests that use it must clear the screen
// first and draw in colours other than 0. Clipping is controlled through the Clip fields of
// Display(), which stay as a test sets them until they are set again. ClipLine is also tested on
// its own, and then serves to work out which part of a line should be visible.
constexpr int kWidth = 640, kHeight = 480;
using Points = std::set<std::pair<int, int>>;

uint8_t& Pixel(int x, int y) { return platform::Vram()[size_t(y) * kWidth + size_t(x)]; }

// The pixels of the screen that are not 0.
Points Drawn() {
    // A set loses the drawing order and any repeated writes, so comparing two of them compares the
    // final pictures alone.
    Points points;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (Pixel(x, y) != 0) points.insert({x, y});
        }
    }
    return points;
}

class LinesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        input::KeyboardInit();
        DisplayInit();
        SetGraphicsMode(0x101);
    }
};

// The points and the inclusive clip box are plain ints, to keep the table readable, and are
// narrowed to int16_t at the call. The top bit of the pattern belongs to the first point.
struct LineCase {
    const char* what;
    int x1, y1, x2, y2;
    uint16_t pattern;
    int clip_x1, clip_y1, clip_x2, clip_y2;
    Points expected;
};

TEST_F(LinesTest, LinesDrawTheirWorkedExamples) {
    // In the first case x = 0 is step 10 from the start at -10. Pattern 0xF0F0 draws steps 0 to 3
    // and 8 to 11 of every 16, so steps 10 and 11 give x 0 and 1, and steps 16 to 19 give x 6 to
    // 9. In the vertical case 0x8000 draws one step in 16: from y = -5, step 16 is y = 11, the one
    // hit between 10 and 20.
    const LineCase cases[] = {
        {"clipped start keeps the phase",
         -10,
         0,
         9,
         0,
         0xF0F0,
         0,
         0,
         639,
         479,
         {{0, 0}, {1, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"shallow solid line",
         0,
         0,
         7,
         3,
         0xFFFF,
         0,
         0,
         639,
         479,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        {"steep line backwards",
         3,
         7,
         0,
         0,
         0xFFFF,
         0,
         0,
         639,
         479,
         {{3, 7}, {3, 6}, {2, 5}, {2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {"dotted slider line", 0, 5, 19, 5, 0x4040, 0, 0, 639, 479, {{1, 5}, {9, 5}, {17, 5}}},
        {"wholly left of the clip", -30, 4, -1, 9, 0xFFFF, 0, 0, 639, 479, {}},
        {"wholly above the clip", 10, 10, 50, 19, 0xFFFF, 0, 20, 639, 479, {}},
        {"inner end keeps its phase, cut at ClipX2",
         600,
         2,
         5000,
         2,
         0xCCCC,
         0,
         0,
         609,
         479,
         {{600, 2}, {601, 2}, {604, 2}, {605, 2}, {608, 2}, {609, 2}}},
        {"vertical through a clip box", 20, -5, 20, 30, 0x8000, 0, 10, 639, 20, {{20, 11}}},
        {"single point", 5, 5, 5, 5, 0xFFFF, 0, 0, 639, 479, {{5, 5}}},
        {"single point with a clear bit", 5, 5, 5, 5, 0x7FFF, 0, 0, 639, 479, {}},
    };
    for (const LineCase& c : cases) {
        platform::ClearVram();
        // Set for every case, as a narrowed clip box from the case before would otherwise still
        // apply.
        Display().ClipX1 = int16_t(c.clip_x1);
        Display().ClipY1 = int16_t(c.clip_y1);
        Display().ClipX2 = int16_t(c.clip_x2);
        Display().ClipY2 = int16_t(c.clip_y2);
        Line(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 9, kDrawCopy, c.pattern);
        EXPECT_EQ(Drawn(), c.expected) << c.what;
    }
}

// A clipped line continues the pattern of the whole line: along its major
// axis, a pixel is drawn at step k from the unclipped start exactly when bit
// 15 - (k mod 16) of the pattern is set. (The minor axis may differ by a
// pixel, as the stepping starts afresh from the rounded entry point.)
TEST_F(LinesTest, ClippedLinesKeepThePatternPhaseOfTheWholeLine) {
    // Covers both major axes and both directions, and each line has at least one end off the
    // screen.
    const int lines[][4] = {{-37, -20, 300, 180},
                            {300, 180, -37, -20},
                            {-5, 250, 100, -60},
                            {50, -100, 60, 400},
                            {-1000, 3, 2000, 9}};
    for (const auto& l : lines) {
        for (uint16_t pattern : {0xFFFFu, 0xF0F0u, 0x8421u, 0x4040u, 0xB38Fu}) {
            platform::ClearVram();
            Line(int16_t(l[0]), int16_t(l[1]), int16_t(l[2]), int16_t(l[3]), 1, kDrawCopy, pattern);
            // A line with equal extents counts as x-major. The choice uses the unclipped ends,
            // because clipping and rounding could change which extent is larger.
            const bool x_major = std::abs(l[2] - l[0]) >= std::abs(l[3] - l[1]);
            // ClipLine changes its arguments, so it works on copies, and the original start stays
            // available for counting the phase.
            int16_t x1 = int16_t(l[0]), y1 = int16_t(l[1]), x2 = int16_t(l[2]), y2 = int16_t(l[3]);
            ASSERT_TRUE(ClipLine(x1, y1, x2, y2));
            const int from = x_major ? x1 : y1, to = x_major ? x2 : y2;
            const int start = x_major ? l[0] : l[1];
            std::set<int> expected, drawn;
            // A line may run towards smaller coordinates, so the ends are sorted for the loop
            // while the phase still counts from the true start. For the first line x = 0 is 37
            // steps in, phase 5, which 0xF0F0 leaves clear; its first pixel is x = 3, phase 8.
            for (int m = std::min(from, to); m <= std::max(from, to); ++m) {
                const int k = std::abs(m - start) % 16;
                if (pattern & (0x8000 >> k)) expected.insert(m);
            }
            for (const auto& [x, y] : Drawn()) drawn.insert(x_major ? x : y);
            EXPECT_EQ(drawn, expected) << l[0] << "," << l[1] << " pattern " << pattern;
            // The projection on the major axis hides a second pixel at the same step; comparing
            // the sizes brings it out.
            EXPECT_EQ(Drawn().size(), drawn.size());  // one pixel per step
        }
    }
}

TEST_F(LinesTest, ClipLineKeepsTheFirstPointFirst) {
    struct Case {
        int x1, y1, x2, y2;
        bool visible;
        int cx1, cy1, cx2, cy2;
        // The whole screen unless a case gives its own box, as the last two do.
        int clip[4] = {0, 0, 639, 479};
    };
    // The first two cases are one line in both directions: the point that was first must come back
    // first. In the last two the differences reach 65,535, and 65,535 * 33,368 = 2,186,771,880 no
    // longer fits a signed 32-bit integer.
    const Case cases[] = {
        {-10, 0, 9, 0, true, 0, 0, 9, 0},
        {9, 0, -10, 0, true, 9, 0, 0, 0},
        {320, 240, 5000, 240, true, 320, 240, 639, 240},
        {5000, 240, 320, 240, true, 639, 240, 320, 240},
        {-100, -100, -1, 500, false, 0, 0, 0, 0},
        {-32768, -32768, 32767, 32767, true, 0, 0, 479, 479},
        {-20, 10, 10, -20, false, 0, 0, 0, 0},  // passes the corner outside
        {100, 100, 200, 150, true, 100, 100, 200, 150},
        // Products of two differences beyond 31 bits.
        {-32768, -32768, 32767, 32767, true, 600, 600, 639, 639, {600, 0, 639, 700}},
        {32767, -32768, -32768, 32767, true, 639, -640, 600, -601, {600, -700, 639, 0}},
    };
    for (const Case& c : cases) {
        Display().ClipX1 = int16_t(c.clip[0]), Display().ClipY1 = int16_t(c.clip[1]);
        Display().ClipX2 = int16_t(c.clip[2]), Display().ClipY2 = int16_t(c.clip[3]);
        int16_t x1 = int16_t(c.x1), y1 = int16_t(c.y1), x2 = int16_t(c.x2), y2 = int16_t(c.y2);
        ASSERT_EQ(ClipLine(x1, y1, x2, y2), c.visible) << c.x1 << "," << c.y1;
        // For an invisible line the zeros in the table are fillers; what ClipLine leaves in the
        // coordinates is not checked.
        if (!c.visible) continue;
        EXPECT_EQ(x1, c.cx1) << c.x1 << "," << c.y1;
        EXPECT_EQ(y1, c.cy1) << c.x1 << "," << c.y1;
        EXPECT_EQ(x2, c.cx2) << c.x1 << "," << c.y1;
        EXPECT_EQ(y2, c.cy2) << c.x1 << "," << c.y1;
    }
}

TEST_F(LinesTest, BevelBoxEdgesCornersAndInside) {
    // The box is 5 wide and 4 high, with both corners included. In the picture below, L is the
    // light colour 15, D the dark 8 and F the fill 7; the top right and bottom left corners belong
    // to the dark edges.
    BevelBox(10, 20, 14, 23, 15, 8, 7, kDrawFilled);
    const char* expected[] = {
        "LLLLD",
        "LFFFD",
        "LFFFD",
        "DDDDD",
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const char want = expected[y][x];
            const uint8_t colour = want == 'L' ? 15 : want == 'D' ? 8 : 7;
            EXPECT_EQ(Pixel(10 + x, 20 + y), colour) << x << ", " << y;
        }
    }
    // 5 * 4 pixels and no more, so nothing was drawn outside the box.
    EXPECT_EQ(Drawn().size(), 20u);

    // Corners in any order draw the same; without flag 1 no inside.
    platform::ClearVram();
    BevelBox(10, 20, 50, 40, 15, 8, 7, kDrawFilled);
    const Points ordered = Drawn();
    platform::ClearVram();
    BevelBox(50, 40, 10, 20, 15, 8, 7, kDrawFilled);
    EXPECT_EQ(Drawn(), ordered);
    platform::ClearVram();
    BevelBox(10, 20, 50, 40, 15, 8, 7, kDrawCopy);
    // The box is 41 by 21: two full rows of 41, and two columns of 19 between them, as the corners
    // are already counted.
    EXPECT_EQ(Drawn().size(), size_t(2 * 41 + 2 * 19));

    // Two pixels between the edges: the frame only.
    platform::ClearVram();
    // Columns 10 and 11 are both edges, which leaves no inside to fill: 2 columns of 21 rows.
    BevelBox(10, 10, 11, 30, 15, 8, 7, kDrawFilled);
    EXPECT_EQ(Drawn().size(), size_t(2 * 21));
    // The light left edge must survive next to the dark one. The end rows are left out, since the
    // bottom one belongs to the dark edge.
    for (int y = 11; y < 30; ++y) EXPECT_EQ(Pixel(10, y), 15);
}

TEST_F(LinesTest, XorBevelBoxCombinesSharedCornersTwice) {
    for (int y = 0; y < 60; ++y) {
        // A varied background shows what was combined with each pixel, which a cleared screen
        // would not tell apart from a plain copy.
        for (int x = 0; x < 60; ++x) Pixel(x, y) = uint8_t(x + 3 * y);
    }
    BevelBox(10, 20, 30, 40, 0x0F, 0xF0, 0x55, kDrawXor);
    for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}}) {
        // Each corner is hit by two edges. At the top left 0x0F comes twice and at the bottom
        // right 0xF0 comes twice, so both cancel to 0; the other two get 0x0F ^ 0xF0 = 0xFF. Pixel
        // 30, 20 thus goes from 90 to 165.
        const uint8_t shared = x == 10 && y == 20 ? 0 : (x == 30 && y == 40 ? 0 : 0x0F ^ 0xF0);
        EXPECT_EQ(Pixel(x, y), uint8_t((x + 3 * y) ^ shared)) << x << ", " << y;
    }
    EXPECT_EQ(Pixel(20, 20), uint8_t((20 + 60) ^ 0x0F));
    EXPECT_EQ(Pixel(30, 30), uint8_t((30 + 90) ^ 0xF0));
    // The inside keeps its background, because the mode passed does not ask for filling and 0x55
    // goes unused.
    EXPECT_EQ(Pixel(20, 30), uint8_t(20 + 90));
}

}  // namespace
