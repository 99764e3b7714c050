// The undo history on a heap that runs short: the oldest steps make room,
// a step that cannot be kept takes the older ones with it, and no room at
// all leaves undo with nothing to do. In-process, with the heap squeezed to
// the bytes under test; drawing is checked on the frame buffer.
#include <gtest/gtest.h>

#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "editor/Editor.h"
#include "editor/Grid.h"
#include "editor/Undo.h"
#include "platform/Heap.h"
#include "tests/support/Toolkit.h"

namespace {

class UndoHeapTest : public testing::Test {
  protected:
    void SetUp() override { Boot(); }

    static void Boot() {
        ASSERT_TRUE(support::StartToolkit());
        editor::EditorInit();
        display::FillBoxRaw(0, 0, 479, 479, editor::BackgroundColour());
        editor::DrawCells();
        editor::DrawGridLines();
    }
    // One change: every cell in the colour, or a single cell.
    static void FillGrid(uint8_t colour) {
        editor::BeginChange();
        editor::CursorGrid().fill(colour);
        editor::EndChange();
    }
    static void PaintOne(int index, uint8_t colour) {
        editor::BeginChange();
        editor::CursorGrid()[size_t(index)] = colour;
        editor::EndChange();
    }
    // The heap a step of the whole grid takes.
    static size_t FullStepBytes() {
        const size_t before = platform::HeapMemAvail();
        FillGrid(1);
        const size_t bytes = before - platform::HeapMemAvail();
        Boot();
        return bytes;
    }
    // The grid, every cell on the screen and the preview show the colour.
    static ::testing::AssertionResult ShowsAll(uint8_t colour) {
        const std::vector<uint8_t> screen = support::BareScreen();
        auto pixel = [&](int x, int y) { return screen[size_t(y * support::kScreenWidth + x)]; };
        for (int i = 0; i < 48 * 48; ++i) {
            const int c = i % 48, r = i / 48;
            if (editor::CursorGrid()[size_t(i)] != colour ||
                pixel(10 * c + 5, 10 * r + 5) != colour || pixel(592 + c, r) != colour) {
                return ::testing::AssertionFailure() << "cell " << c << "," << r;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(UndoHeapTest, TheOldestStepsMakeRoomAndDroppedStepsGiveTheirHeapBack) {
    const size_t step = FullStepBytes();
    support::SqueezeHeap(editor::kUndoHeapReserve + 2 * step + step / 2);
    ASSERT_GE(platform::HeapMaxAvail(), editor::kUndoHeapReserve + 2 * step);
    const size_t free_before = platform::HeapMemAvail();

    for (uint8_t colour = 1; colour <= 5; ++colour) FillGrid(colour);
    EXPECT_EQ(editor::UndoStepCount(), 2);
    EXPECT_EQ(platform::HeapMemAvail(), free_before - 2 * step);

    editor::UndoStep();
    EXPECT_TRUE(ShowsAll(4));
    editor::UndoStep();
    EXPECT_TRUE(ShowsAll(3));
    editor::UndoStep();  // nothing older is kept
    EXPECT_TRUE(ShowsAll(3));
    editor::RedoStep();
    editor::RedoStep();
    EXPECT_TRUE(ShowsAll(5));
    EXPECT_EQ(editor::RedoStepCount(), 0);
}

TEST_F(UndoHeapTest, AStepThatCannotBeKeptTakesTheOlderStepsWithIt) {
    // Room for small steps, never for one of the whole grid.
    support::SqueezeHeap(editor::kUndoHeapReserve + 1024);
    const size_t free_before = platform::HeapMemAvail();
    PaintOne(0, 7);
    PaintOne(1, 7);
    ASSERT_EQ(editor::UndoStepCount(), 2);

    // Undoing the two small steps after it would leave a mix of both
    // drawings, so they go too.
    FillGrid(9);
    EXPECT_EQ(editor::UndoStepCount(), 0);
    EXPECT_EQ(editor::RedoStepCount(), 0);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    display::FillBoxRaw(0, 0, 479, 479, editor::BackgroundColour());
    editor::DrawCells();
    editor::DrawPreview();
    const std::vector<uint8_t> screen = support::BareScreen();
    editor::UndoStep();
    editor::RedoStep();
    EXPECT_TRUE(ShowsAll(9));
    EXPECT_EQ(support::BareScreen(), screen);
}

TEST_F(UndoHeapTest, WithoutTheReserveNothingIsKept) {
    support::SqueezeHeap(editor::kUndoHeapReserve - 8);
    const size_t free_before = platform::HeapMemAvail();
    PaintOne(100, 3);
    EXPECT_EQ(editor::UndoStepCount(), 0);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    editor::UndoStep();
    EXPECT_EQ(editor::CursorGrid()[100], 3);
}

}  // namespace
