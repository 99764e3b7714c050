// The software pointer on the emulated frame buffer: every test compares
// the whole visible page with a model of what must be there (the background
// with the clipped shape on it), so a pixel too many, too few or left behind
// shows up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoMemory.h"
#include "support/Units.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kPage = kWidth * kHeight;

input::CursorShape MakeShape(uint8_t w, uint8_t h, int8_t hot_x, int8_t hot_y, uint8_t base = 100) {
    input::CursorShape shape{w, h, hot_x, hot_y, nullptr};
    shape.image = static_cast<uint8_t*>(platform::HeapAlloc(size_t(w) * h));
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Every third pixel transparent, the others distinct colours.
            shape.image[j * w + i] = (i + 2 * j) % 3 == 0 ? 0 : uint8_t(base + (i + j * w) % 50);
        }
    }
    return shape;
}

std::vector<uint8_t> Visible() { return {platform::Vram(), platform::Vram() + kPage}; }

// The background with the shape drawn for mouse position (x, y).
std::vector<uint8_t> WithShape(const std::vector<uint8_t>& background,
                               const input::CursorShape& shape, int x, int y) {
    std::vector<uint8_t> out = background;
    for (int j = 0; j < shape.height; ++j) {
        for (int i = 0; i < shape.width; ++i) {
            const int sx = x - shape.hot_x + i, sy = y - shape.hot_y + j;
            const uint8_t c = shape.image[j * shape.width + i];
            if (c != 0 && sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight)
                out[sy * kWidth + sx] = c;
        }
    }
    return out;
}

size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class PointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        ASSERT_TRUE(support::StartGraphics(options));
        input::MouseStartup();
        // A background in which every neighbouring pixel differs.
        for (int i = 0; i < kPage; ++i)
            platform::Vram()[i] = uint8_t((i * 7 + i / kWidth * 13) % 97);
        background = Visible();
    }
    void MoveTo(int x, int y) {
        platform::MouseHostMoveTo(x, y);
        input::PollMouse();
    }
    std::vector<uint8_t> background;
};

TEST_F(PointerTest, ShowMoveHideAtScreenEdgesLeavesNoTrace) {
    struct Case {
        uint8_t w, h;
        int8_t hot_x, hot_y;
        int x, y;
    };
    const Case cases[] = {
        {16, 16, 5, 5, 0, 0},        // first five rows and columns off the screen
        {16, 16, 0, 0, 639, 479},    // only the top-left pixel visible
        {16, 16, 0, 0, 624, 464},    // exactly in the corner
        {12, 19, -10, 0, 100, 100},  // hot spot outside: drawn 10 to the right
        {12, 19, 40, 30, 5, 3},      // hot spot far outside the other way
        {48, 48, 24, 24, 320, 0},   {1, 1, 0, 0, 639, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.w) << "x" << int(c.h) << " hot " << int(c.hot_x)
                                        << "," << int(c.hot_y) << " at " << c.x << "," << c.y);
        input::CursorShape shape = MakeShape(c.w, c.h, c.hot_x, c.hot_y);
        input::SetPointerShape(shape);
        EXPECT_FALSE(input::PointerShown());
        platform::MouseHostMoveTo(c.x, c.y);
        input::ShowPointer();
        ASSERT_TRUE(input::PointerShown());
        EXPECT_EQ(Differences(Visible(), WithShape(background, shape, c.x, c.y)), 0u);

        // Across the screen and over every edge, then back.
        const int path[][2] = {{0, 0},     {639, 0},   {639, 479}, {0, 479},
                               {320, 240}, {321, 240}, {c.x, c.y}};
        for (const auto& p : path) {
            MoveTo(p[0], p[1]);
            ASSERT_EQ(Differences(Visible(), WithShape(background, shape, p[0], p[1])), 0u)
                << "after moving to " << p[0] << "," << p[1];
        }
        input::HidePointer();
        EXPECT_EQ(Differences(Visible(), background), 0u);
        input::PointerShutdown();
        input::FreeCursorShape(shape);
    }
}

TEST_F(PointerTest, HidingAndShowingIsAFlagNotACount) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    input::SetPointerShape(shape);
    MoveTo(200, 100);
    input::ShowPointer();
    input::ShowPointer();  // a second show must not save the pointer itself
    input::HidePointer();
    EXPECT_EQ(Differences(Visible(), background), 0u);
    input::HidePointer();
    input::HidePointer();
    input::ShowPointer();
    EXPECT_TRUE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), WithShape(background, shape, 200, 100)), 0u);
    input::HidePointer();
    EXPECT_EQ(Differences(Visible(), background), 0u);
}

TEST_F(PointerTest, PollingRedrawsOnlyWhenThePositionChanged) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    input::SetPointerShape(shape);
    MoveTo(50, 60);
    input::ShowPointer();
    // Paint under the pointer behind its back: a redraw would save it.
    platform::Vram()[70 * kWidth + 58] = 250;
    input::PollMouse();
    input::HidePointer();
    EXPECT_EQ(platform::Vram()[70 * kWidth + 58], background[70 * kWidth + 58]);
}

TEST_F(PointerTest, StaysOnTheVisiblePageWhileDrawingAddressesTheSecond) {
    input::CursorShape shape = MakeShape(16, 16, 3, 3);
    input::SetPointerShape(shape);
    MoveTo(100, 100);
    input::ShowPointer();
    display::ToggleDrawPage();
    ASSERT_NE(display::Display().SecondPageSelected, 0);
    input::HidePointer();
    EXPECT_EQ(Differences(Visible(), background), 0u);
    display::FillBoxRaw(0, 0, 639, 479, 77);  // on the second page
    input::ShowPointer();
    MoveTo(101, 102);
    EXPECT_EQ(Differences(Visible(), WithShape(background, shape, 101, 102)), 0u);
    input::HidePointer();
    EXPECT_EQ(Differences(Visible(), background), 0u);
    EXPECT_NE(display::Display().SecondPageSelected, 0);
    EXPECT_EQ(platform::Vram()[kPage + 5], 77);
}

TEST_F(PointerTest, IgnoresTheCallersClipRectangle) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    input::SetPointerShape(shape);
    display::Display().ClipX1 = 105;
    display::Display().ClipX2 = 200;
    MoveTo(100, 100);
    input::ShowPointer();
    EXPECT_EQ(Differences(Visible(), WithShape(background, shape, 100, 100)), 0u);
    display::ResetClip();
    input::HidePointer();
    EXPECT_EQ(Differences(Visible(), background), 0u);
    EXPECT_EQ(display::Display().ClipX1, 0);
}

TEST_F(PointerTest, SetPointerShapeKeepsTheShownStateAndIgnoresShapesWithoutImage) {
    input::CursorShape first = MakeShape(16, 16, 0, 0, 100);
    input::CursorShape second = MakeShape(8, 20, 4, 4, 180);
    input::SetPointerShape(first);
    MoveTo(300, 200);
    input::ShowPointer();

    // While shown: the new shape at once, at the current position.
    input::SetPointerShape(second);
    EXPECT_TRUE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), WithShape(background, second, 300, 200)), 0u);

    // A shape without image (a width-0 file) changes nothing.
    input::CursorShape empty{0, 16, 0, 0, nullptr};
    input::SetPointerShape(empty);
    EXPECT_EQ(Differences(Visible(), WithShape(background, second, 300, 200)), 0u);

    // While hidden: it stays hidden.
    input::HidePointer();
    input::SetPointerShape(first);
    EXPECT_FALSE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), background), 0u);
    input::ShowPointer();
    EXPECT_EQ(Differences(Visible(), WithShape(background, first, 300, 200)), 0u);
}

TEST_F(PointerTest, TooLittleHeapForTheSaveBufferLeavesThePointerInvisible) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    // Take every block of 255 bytes or more: 16 x 16 OR 15 is 271.
    while (platform::HeapMaxAvail() >= 255) {
        ASSERT_NE(platform::HeapAlloc(platform::HeapMaxAvail()), nullptr);
    }
    input::SetPointerShape(shape);
    input::ShowPointer();
    EXPECT_FALSE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), background), 0u);
}

TEST_F(PointerTest, FreeingTheCurrentShapeTakesThePointerOffTheScreen) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    input::SetPointerShape(shape);
    MoveTo(10, 10);
    input::ShowPointer();
    const size_t free_before = platform::HeapMemAvail();
    input::FreeCursorShape(shape);
    EXPECT_EQ(shape.image, nullptr);
    EXPECT_FALSE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), background), 0u);
    // The image and the save buffer are both back on the heap.
    EXPECT_GE(platform::HeapMemAvail(), free_before + 2 * 256);
    input::ShowPointer();
    MoveTo(20, 20);
    EXPECT_EQ(Differences(Visible(), background), 0u);
}

TEST_F(PointerTest, ShapeLargerThanTheScreenIsNotDrawn) {
    display::SetGraphicsMode(0);  // text geometry: 80 x 25
    input::CursorShape shape = MakeShape(48, 48, 0, 0);
    input::SetPointerShape(shape);
    const std::vector<uint8_t> before = Visible();
    input::ShowPointer();
    EXPECT_FALSE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), before), 0u);
}

TEST_F(PointerTest, ShutdownHidesAndForgetsTheShape) {
    input::CursorShape shape = MakeShape(16, 16, 0, 0);
    input::SetPointerShape(shape);
    MoveTo(400, 400);
    input::ShowPointer();
    input::PointerShutdown();
    EXPECT_FALSE(input::PointerShown());
    EXPECT_EQ(Differences(Visible(), background), 0u);
    input::ShowPointer();
    EXPECT_FALSE(input::PointerShown());
    ASSERT_NE(shape.image, nullptr);  // the shape stays with its owner
}

}  // namespace
