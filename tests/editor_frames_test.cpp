// The drawing's frames in-process: the model's moves, the history of frame
// changes undone and redone step by step, a drawing step shown on its own
// frame, the onion skin and the frame number on the frame buffer.
#include <gtest/gtest.h>

#include <vector>

#include "display/Raster.h"
#include "editor/Editor.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "editor/Undo.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Toolkit.h"

namespace {

// What the frames hold, for comparing whole states.
struct FramesView {
    std::vector<editor::Grid> grids;
    std::vector<int> delays;
    int current = 0;
    editor::HotSpotPoint hot;
    bool operator==(const FramesView& other) const {
        return grids == other.grids && delays == other.delays && current == other.current &&
               hot.x == other.hot.x && hot.y == other.hot.y;
    }
};
FramesView View() {
    FramesView view;
    for (int i = 0; i < editor::FrameCount(); ++i) {
        view.grids.push_back(editor::FrameGrid(i));
        view.delays.push_back(editor::FrameDelay(i));
    }
    view.current = editor::CurrentFrame();
    view.hot = editor::HotSpot();
    return view;
}

class FramesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartToolkit());
        editor::EditorInit();
        display::FillBoxRaw(0, 0, 479, 479, editor::BackgroundColour());
        editor::DrawCells();
        editor::DrawGridLines();
    }
    static void Paint(int c, int r, uint8_t colour) {
        editor::BeginChange();
        editor::CursorGrid()[size_t(r * 48 + c)] = colour;
        editor::EndChange();
    }
    // The middle of cell (c, r) and its corner inside the interior.
    static uint8_t Middle(int c, int r) {
        return support::BareScreen()[size_t((10 * r + 5) * 640 + 10 * c + 5)];
    }
    static uint8_t Corner(int c, int r) {
        return support::BareScreen()[size_t((10 * r + 1) * 640 + 10 * c + 1)];
    }
};

TEST_F(FramesTest, InsertRemoveAndSelectKeepTheRowInOrder) {
    editor::Grid a{}, b{}, c{};
    a[0] = 1;
    b[1] = 2;
    c[2] = 3;
    editor::ReplaceFrames({a, b}, {100, 200});
    ASSERT_EQ(editor::FrameCount(), 2);
    EXPECT_TRUE(editor::InsertFrame(1, c, 5));  // clamped to the shortest delay
    EXPECT_EQ(View().grids, (std::vector<editor::Grid>{a, c, b}));
    EXPECT_EQ(View().delays, (std::vector<int>{100, 10, 200}));
    EXPECT_EQ(editor::CurrentFrame(), 1);
    EXPECT_EQ(&editor::CursorGrid(), &editor::FrameGrid(1));
    // Inserting a frame of the row itself copies it before the row moves.
    EXPECT_TRUE(editor::InsertFrame(0, editor::FrameGrid(2), 300));
    EXPECT_EQ(View().grids, (std::vector<editor::Grid>{b, a, c, b}));
    EXPECT_FALSE(editor::InsertFrame(6, a, 100));
    EXPECT_TRUE(editor::RemoveFrame(0));
    EXPECT_EQ(editor::CurrentFrame(), 0);  // the first goes: the next one is current
    EXPECT_TRUE(editor::RemoveFrame(2));
    EXPECT_EQ(editor::CurrentFrame(), 1);
    EXPECT_EQ(View().grids, (std::vector<editor::Grid>{a, c}));
    EXPECT_TRUE(editor::RemoveFrame(1));
    EXPECT_FALSE(editor::RemoveFrame(0)) << "the only frame stays";
    EXPECT_EQ(editor::FrameCount(), 1);
    editor::SetFrameDelay(0, 20000);
    EXPECT_EQ(editor::FrameDelay(0), 10000);
}

TEST_F(FramesTest, ReplaceFramesKeepsAtMostSixtyFourAndAtLeastOne) {
    editor::ReplaceFrames(std::vector<editor::Grid>(70), {});
    EXPECT_EQ(editor::FrameCount(), 64);
    EXPECT_EQ(editor::FrameDelay(63), 100);
    EXPECT_FALSE(editor::InsertFrame(1, editor::Grid{}, 100));
    editor::ReplaceFrames({}, {});
    EXPECT_EQ(editor::FrameCount(), 1);
}

// Ins on the 64th frame says why nothing is added, in a box the user
// closes; Del of an empty frame asks nothing, of a drawn one asks, and
// "no" keeps it.
TEST_F(FramesTest, InsAtTheLimitSaysSoAndDelAsksOnlyForADrawnFrame) {
    editor::ReplaceFrames(std::vector<editor::Grid>(64), {});
    ASSERT_TRUE(support::DriveScript("key Enter\n"));
    editor::AddFrame();
    EXPECT_EQ(support::ScriptStepsLeft(), 0u) << "the message waited for its key";
    EXPECT_EQ(editor::FrameCount(), 64);
    EXPECT_EQ(editor::UndoStepCount(), 0);
    editor::DeleteFrame();
    EXPECT_EQ(editor::FrameCount(), 63);
    editor::CursorGrid()[100] = 4;
    ASSERT_TRUE(support::DriveScript("key Esc\n"));
    editor::DeleteFrame();
    EXPECT_EQ(support::ScriptStepsLeft(), 0u);
    EXPECT_EQ(editor::FrameCount(), 63) << "no: the frame stays";
    support::StopScript();
}

TEST_F(FramesTest, EveryFrameChangeIsUndoneAndRedoneInTurn) {
    std::vector<FramesView> states = {View()};
    auto step = [&](auto action) {
        action();
        states.push_back(View());
    };
    step([] { Paint(3, 3, 12); });
    step(editor::AddFrame);
    step([] { Paint(4, 4, 13); });
    step(editor::AddFrame);
    step([] {
        editor::SetFrameDelay(2, 250);
        editor::RecordDelayChange(2, 100, 250);
    });
    editor::PreviousFrame();  // moves, records nothing
    step([] {
        const editor::Grid removed = editor::CursorGrid();
        editor::RemoveFrame(1);
        editor::RecordFrameRemoved(1, removed, 100);
    });
    ASSERT_EQ(editor::UndoStepCount(), int(states.size()) - 1);
    for (size_t i = states.size() - 1; i > 0; --i) {
        editor::UndoStep();
        const FramesView now = View();
        EXPECT_EQ(now.grids, states[i - 1].grids) << "undo to state " << i - 1;
        EXPECT_EQ(now.delays, states[i - 1].delays) << "undo to state " << i - 1;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        editor::RedoStep();
        const FramesView now = View();
        EXPECT_EQ(now.grids, states[i].grids) << "redo to state " << i;
        EXPECT_EQ(now.delays, states[i].delays) << "redo to state " << i;
    }
    EXPECT_EQ(editor::FrameCount(), 2);
}

TEST_F(FramesTest, UndoingADrawingStepShowsTheFrameItWasDrawnOn) {
    editor::AddFrame();
    Paint(7, 7, 12);  // on the second frame
    editor::PreviousFrame();
    EXPECT_EQ(Middle(7, 7), editor::BackgroundColour());
    editor::UndoStep();
    EXPECT_EQ(editor::CurrentFrame(), 1);
    EXPECT_EQ(editor::CursorGrid()[7 * 48 + 7], 0);
    editor::RedoStep();
    EXPECT_EQ(Middle(7, 7), 12);
    EXPECT_EQ(support::Pixel(592 + 7, 7), 12) << "the preview shows the frame";
}

TEST_F(FramesTest, TheOnionSkinDotsTheEmptyCellsWithThePreviousFrame) {
    Paint(2, 2, 12);
    Paint(3, 2, 13);
    editor::AddFrame();
    editor::BeginChange();
    editor::CursorGrid()[2 * 48 + 2] = 0;  // the copy's first cell emptied
    editor::CursorGrid()[2 * 48 + 5] = 14;
    editor::EndChange();
    editor::DrawPreview();
    editor::ToggleOnionSkin();
    const uint8_t back = editor::BackgroundColour();
    EXPECT_EQ(Middle(2, 2), 12) << "an empty cell shows the frame before";
    EXPECT_EQ(Corner(2, 2), back);
    EXPECT_EQ(Middle(3, 2), 13);  // drawn here too: the cell's own colour
    EXPECT_EQ(Corner(3, 2), 13);
    EXPECT_EQ(Middle(5, 2), 14);
    EXPECT_EQ(Middle(9, 9), back);
    EXPECT_EQ(support::Pixel(592 + 2, 2), 0) << "the preview shows no dots";
    // The first frame's previous one is the last.
    editor::PreviousFrame();
    EXPECT_EQ(Middle(5, 2), 14);
    editor::ToggleOnionSkin();
    EXPECT_EQ(Middle(5, 2), back);
}

TEST_F(FramesTest, TheFrameNumberShowsOnlyWithTwoOrMoreFrames) {
    const std::vector<uint8_t> plain = support::BareScreen();
    editor::ToggleOnionSkin();
    editor::NextFrame();
    editor::PreviousFrame();
    editor::DeleteFrame();
    editor::AskFrameDelay();
    EXPECT_EQ(support::BareScreen(), plain) << "one frame: nothing of the frames shows";
    editor::AddFrame();
    EXPECT_GT(support::CountColour(486, 22, 590, 44, 7), 40);
    editor::DeleteFrame();  // the copy of an empty frame goes without a question
    EXPECT_EQ(editor::FrameCount(), 1);
    EXPECT_EQ(support::CountColour(486, 22, 590, 44, 7), 0);
}

}  // namespace
