// The editor's grid, painting, hot spot, preview and ending, run as a user
// runs them: the real executable, headless, driven by a script, checked on
// its screenshots pixel by pixel against a model of the screen.
#include <gtest/gtest.h>

#include <string>

#include "support/EditorScreen.h"
#include "support/Support.h"

namespace {

// Where the scripts park the pointer before a screenshot: clear of the grid
// and of the preview.
constexpr const char* kPark = "move 520 350\n";

using Model = support::EditorModel;

::testing::AssertionResult ShowsModel(const host::Picture& image, const Model& m,
                                      support::SkipBox skip = {}) {
    return support::ShowsEditorModel(image, m, skip);
}

// Started without a cursor file, the editor first offers the file dialog;
// these runs cancel it (after the mouse prompt, when there is one) and
// begin with the empty grid.
support::RunResult RunEditor(const std::string& script, std::vector<std::string> args = {},
                             const std::string& before_dialog = "") {
    args.insert(args.begin(), {"--screenshot", "out.png"});
    support::RunResult result = support::RunProgram(args, before_dialog + "key Esc\n" + script);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

TEST(EditorCoreTest, StartScreenHasTheGridMarkerAndPreviewFrame) {
    const auto result = RunEditor(kPark);
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("out.png")), Model{}));
}

TEST(EditorCoreTest, HeldButtonsPaintEveryCellPassedAndNothingOutsideTheGrid) {
    const auto result = RunEditor(std::string("move 15 15\n"
                                              "press left\n"
                                              "move 25 15\n"
                                              "move 36 27\n"
                                              "move 479 469\n"  // a diagonal of 45 cells
                                              "move 480 100\n"  // the last grid line is outside
                                              "move 600 20\n"   // over the preview
                                              // Back in the grid: nothing joins the
                                              // cell last painted to this one.
                                              "move 105 405\n"
                                              "release left\n"
                                              // Right empties, also cells never painted.
                                              "move 25 15\n"
                                              "press right\n"
                                              "move 65 15\n"
                                              "release right\n") +
                                  kPark);
    Model m;
    m.Paint(1, 1, 15);
    for (int i = 0; i <= 44; ++i) m.Paint(3 + i, 2 + i, 15);
    m.Paint(10, 40, 15);
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("out.png")), m));
}

TEST(EditorCoreTest, BothButtonsLeaveTheCellEmptyAndAHeldButtonRepaintsWithoutMotion) {
    const auto result = RunEditor(std::string("move 55 55\n"
                                              "press left\n"
                                              "press right\n"
                                              "release left\n"
                                              "release right\n"
                                              // Both down over a second cell, then
                                              // right let go: the still-held left
                                              // paints it again with no movement.
                                              "move 105 55\n"
                                              "press right\n"
                                              "press left\n"
                                              "release right\n"
                                              "idle 50\n"
                                              "release left\n") +
                                  kPark);
    Model m;
    m.Paint(10, 5, 15);
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("out.png")), m));
}

TEST(EditorCoreTest, HotSpotKeysStopAtTheGridEdges) {
    struct Case {
        const char* what;
        std::string keys;
        int x, y;
    };
    const Case cases[] = {
        {"left and up at 0", "key Left\nkey Up\n", 0, 0},
        {"right and down", "key Right\nkey Right\nkey Down\n", 2, 1},
        {"right and down at 47", Repeat("key Right\n", 50) + Repeat("key Down\n", 50), 47, 47},
        {"back one from 47",
         Repeat("key Right\n", 48) + Repeat("key Down\n", 48) + "key Left\nkey Up\n", 46, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A painted cell under the marker's path: the marker only draws
        // frame lines, never the interior.
        const auto result = RunEditor("click left 15 5\n" + c.keys + kPark);
        Model m;
        m.Paint(1, 0, 15);
        m.hot_x = c.x;
        m.hot_y = c.y;
        EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("out.png")), m));
    }
}

TEST(EditorCoreTest, LowerCaseNDrawsThePreviewUpperCaseDoesNothing) {
    const auto result = RunEditor(std::string("click left 5 5\n"
                                              "click left 475 5\n"
                                              "click left 15 15\n"
                                              "click right 15 15\n") +
                                  kPark +
                                  "key N\n"
                                  "shot upper.png\n"
                                  "key n\n"
                                  "shot lower.png\n"
                                  // Painting does not update the preview.
                                  "click left 25 25\n" +
                                  kPark);
    Model m;
    m.Paint(0, 0, 15);
    m.Paint(47, 0, 15);
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("upper.png")), m));
    m.preview = m.grid;
    m.preview_drawn = true;
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("lower.png")), m));
    m.Paint(2, 2, 15);
    EXPECT_TRUE(ShowsModel(support::ReadIndexedPng(result.Path("out.png")), m));
}

TEST(EditorCoreTest, EscEndsAtOnceInTextMode) {
    const auto result = RunEditor("click left 5 5\nkey Esc\nkey n\nclick left 15 5\n");
    const host::Picture screen = support::ReadIndexedPng(result.Path("out.png"));
    // Text mode: 80 x 25 cells of 8 x 16 pixels.
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 400);
}

TEST(EditorCoreTest, WithoutMouseDriverNEndsAndYGoesOn) {
    const auto ended = RunEditor("", {"--no-mouse"}, "key N\n");
    EXPECT_NE(ended.out.find("Bud nemate mys"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("(Y/N)"), std::string::npos);

    // Going on: the editor runs with the keyboard alone. The pointer stands
    // in the middle of the screen, where applying the stored mouse settings
    // centres it, and the mouse paints nothing.
    const auto went_on =
        RunEditor("press left\nmove 100 100\nkey Right\nkey n\n", {"--no-mouse"}, "key y\n");
    EXPECT_NE(went_on.out.find("(Y/N)"), std::string::npos);
    Model m;
    m.hot_x = 1;
    m.preview_drawn = true;
    EXPECT_TRUE(
        ShowsModel(support::ReadIndexedPng(went_on.Path("out.png")), m, {319, 239, 330, 257}));
}

}  // namespace
