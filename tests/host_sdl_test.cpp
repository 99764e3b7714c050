// The window host for real: SDL's offscreen video driver stands in for a
// display, and the host's event seam pushes a script's lines into SDL's
// queue as the events a person's mouse and keyboard would cause.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SdlRun.h"
#include "tests/support/Support.h"

namespace {

TEST(SdlHost, PaintsACellAndEndsOnEsc) {
    // The editor starts with the standard pointer, loaded into the middle
    // of the grid; the click paints cell (5, 5) in the pen colour 15 on the
    // background 5; Esc ends the editor.
    const std::string events =
        "click left 55 55\n"
        "move 300 300\n"
        "shot painted.png\n"
        "key Esc\n";
    support::RunResult run =
        support::RunInWindow({"--mouse", "absolute", "--screenshot", "end.png", "./stdsipka.kur"},
                             events, {"ZUVROL_HOST_STATS=1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_NO_FATAL_FAILURE(
        support::ExpectCellFivePainted(support::ReadIndexedPng(run.Path("painted.png"))));
    // The end screenshot exists and the window presented what was drawn.
    support::ReadIndexedPng(run.Path("end.png"));
    EXPECT_NE(run.err.find("zuvrol host: presents"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("presents 0,"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("uploads 0,"), std::string::npos) << run.err;
}

TEST(SdlHost, CtrlKeysUndoRedoAndMoveTheDrawing) {
    // Ctrl+Z takes the click back; Ctrl+Shift+Z, told apart by the shift
    // flags, brings it back, and Ctrl+Right moves the drawing one cell.
    const std::string events =
        "click left 55 55\n"
        "key Ctrl+z\n"
        "move 300 300\n"
        "shot undone.png\n"
        "key Ctrl+Shift+Z\n"
        "key Ctrl+Right\n"
        "move 300 300\n"
        "shot moved.png\n"
        "key Esc\n";
    support::RunResult run = support::RunInWindow(
        {"--mouse", "absolute", "--screenshot", "end.png", "./stdsipka.kur"}, events);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const host::Picture undone = support::ReadIndexedPng(run.Path("undone.png"));
    const host::Picture moved = support::ReadIndexedPng(run.Path("moved.png"));
    ASSERT_EQ(undone.width, 640);
    ASSERT_EQ(moved.width, 640);
    auto cell = [](const host::Picture& shot, int c, int r) {
        return shot.indices[size_t((10 * r + 5) * 640 + 10 * c + 5)];
    };
    EXPECT_EQ(cell(undone, 5, 5), 5);
    EXPECT_EQ(cell(moved, 5, 5), 5);
    EXPECT_EQ(cell(moved, 6, 5), 15);
}

// A button held still over the grid: the editor repaints the cell under the
// pointer at every pass, hiding and showing the pointer around it, and the
// window must neither compare nor present anything for that. During a
// stroke every presented frame holds the pointer (its left edge, colour 16,
// under the hot spot).
TEST(SdlHost, AHeldButtonCostsNothingAndEveryStrokeFrameHoldsThePointer) {
    const std::string events =
        "move 55 55\n"    // 1
        "press left\n"    // 2
        "idle 900\n"      // 3: at 3 to 4 polls a pass, over 200 passes
        "release left\n"  // 4
        "press left\n"    // 5
        "move 65 55\n"    // 6
        "move 75 65\n"    // 7
        "move 85 75\n"    // 8
        "move 95 135\n"   // 9
        "release left\n"  // 10
        "key Esc\n";
    const support::RunResult run =
        support::RunInWindowWithFrames({"--mouse", "absolute", "./stdsipka.kur"}, events);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<support::FrameLogEntry> log = support::ReadFrameLog(run, true);

    const auto step_at = [&](int line) {
        for (size_t i = 0; i < log.size(); ++i) {
            if (!log[i].present && !log[i].compare && log[i].number == line) return i;
        }
        ADD_FAILURE() << "step " << line << " was never applied";
        return log.size();
    };
    // From the press to the release: the painted cell, once.
    int presents = 0, compares = 0;
    for (size_t i = step_at(2); i < step_at(4) && i < log.size(); ++i) {
        presents += log[i].present ? 1 : 0;
        compares += log[i].compare ? 1 : 0;
    }
    EXPECT_LE(presents, 1);
    EXPECT_LE(compares, 1);
    int held = 0;
    for (size_t i = step_at(3); i < step_at(4) && i < log.size(); ++i) {
        held += (log[i].present || log[i].compare) ? 1 : 0;
    }
    EXPECT_EQ(held, 0) << "presents or compares while the button was held still";

    const std::map<int, std::pair<int, int>> moves = {
        {1, {55, 55}}, {6, {65, 55}}, {7, {75, 65}}, {8, {85, 75}}, {9, {95, 135}}};
    std::pair<int, int> at = moves.at(1);
    int checked = 0;
    for (size_t i = step_at(5); i < step_at(10) && i < log.size(); ++i) {
        if (log[i].compare) continue;
        if (!log[i].present) {
            if (moves.count(log[i].number)) at = moves.at(log[i].number);
            continue;
        }
        SCOPED_TRACE("frame " + std::to_string(log[i].number));
        const host::Picture frame = support::ReadFrame(run, log[i].number);
        ASSERT_EQ(frame.width, 640);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(frame.indices[size_t(at.second + k) * 640 + size_t(at.first)], 16)
                << "no pointer at (" << at.first << ", " << at.second << ")";
        }
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST(SdlHost, NoDisplayIsAClearErrorThatSuggestsHeadless) {
    const support::RunResult run =
        support::RunExecutable({}, {"SDL_VIDEODRIVER=nosuchdriver", "DISPLAY="});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

}  // namespace
