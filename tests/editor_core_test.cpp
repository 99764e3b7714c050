// The editor's grid, painting, hot spot, preview and ending, run as a user
// runs them: the real executable, headless, driven by a script, checked on
// its screenshots pixel by pixel against a model of the screen.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "support/Support.h"

namespace {

constexpr int kScreenWidth = 640;
// Where the scripts park the pointer before a screenshot: clear of the grid
// and of the preview.
constexpr const char* kPark = "move 520 350\n";

struct Model {
    std::array<uint8_t, 48 * 48> grid{};     // what the grid shows (0 = empty)
    std::array<uint8_t, 48 * 48> preview{};  // what the preview last drew
    bool preview_drawn = false;
    int hot_x = 0, hot_y = 0;
    uint8_t background = 5;

    void Paint(int c, int r, uint8_t colour) { grid[size_t(r * 48 + c)] = colour; }
};

// The colour the editor screen must have at (x, y); -1 where the model says
// nothing (outside the grid and the preview).
int Expected(const Model& m, int x, int y) {
    if (x <= 480) {
        const int mx = 10 * m.hot_x, my = 10 * m.hot_y;
        const bool marker = ((x == mx || x == mx + 10) && y >= my && y <= my + 10) ||
                            ((y == my || y == my + 10) && x >= mx && x <= mx + 10);
        if (marker) return 10;
        if (x % 10 == 0 || y % 10 == 0) return 6;
        const uint8_t cell = m.grid[size_t((y / 10) * 48 + x / 10)];
        return cell != 0 ? cell : m.background;
    }
    if ((x == 591 && y <= 48) || (y == 48 && x >= 591)) return 7;
    if (x >= 592 && y < 48) return m.preview_drawn ? m.preview[size_t(y * 48 + x - 592)] : 0;
    return -1;
}

// Pixels inside skip (x1, y1, x2, y2, inclusive) are not compared.
struct Box {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};

::testing::AssertionResult ShowsModel(const host::IndexedImage& image, const Model& m,
                                      Box skip = {}) {
    if (image.width != kScreenWidth || image.height != 480) {
        return ::testing::AssertionFailure()
               << "screen is " << image.width << " x " << image.height;
    }
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const int want = Expected(m, x, y);
            const int got = image.indices[size_t(y * kScreenWidth + x)];
            if (want < 0 || want == got) continue;
            if (x >= skip.x1 && x <= skip.x2 && y >= skip.y1 && y <= skip.y2) continue;
            if (wrong++ < 5) first << " (" << x << "," << y << ") is " << got << " not " << want;
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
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
                                              "move 479 479\n"
                                              "move 480 100\n"  // the last grid line is outside
                                              "move 600 20\n"   // over the preview
                                              "release left\n"
                                              // Right empties, also a cell never painted.
                                              "move 25 15\n"
                                              "press right\n"
                                              "move 45 45\n"
                                              "release right\n") +
                                  kPark);
    Model m;
    m.Paint(1, 1, 15);
    m.Paint(3, 2, 15);
    m.Paint(47, 47, 15);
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
    const host::IndexedImage screen = support::ReadIndexedPng(result.Path("out.png"));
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
