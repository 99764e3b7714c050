// The window host for real: SDL's offscreen video driver stands in for a
// display, and the host's event seam pushes a script's lines into SDL's
// queue as the events a person's mouse and keyboard would cause.
#include <gtest/gtest.h>

#include <string>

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
    const host::IndexedImage undone = support::ReadIndexedPng(run.Path("undone.png"));
    const host::IndexedImage moved = support::ReadIndexedPng(run.Path("moved.png"));
    ASSERT_EQ(undone.width, 640);
    ASSERT_EQ(moved.width, 640);
    auto cell = [](const host::IndexedImage& shot, int c, int r) {
        return shot.indices[size_t((10 * r + 5) * 640 + 10 * c + 5)];
    };
    EXPECT_EQ(cell(undone, 5, 5), 5);
    EXPECT_EQ(cell(moved, 5, 5), 5);
    EXPECT_EQ(cell(moved, 6, 5), 15);
}

TEST(SdlHost, NoDisplayIsAClearErrorThatSuggestsHeadless) {
    const support::RunResult run =
        support::RunExecutable({}, {"SDL_VIDEODRIVER=nosuchdriver", "DISPLAY="});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

}  // namespace
