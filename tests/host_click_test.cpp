// Quick clicks in the window: the host's event seam queues a "click" line's
// press and release together (ZUVROL_SDL_QUICK_CLICKS), as a quick click or
// a tool such as xdotool does, with the click's place carried only by the
// button events. The program must still see the press, at the click's place.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/SdlRun.h"
#include "tests/support/Support.h"

namespace {

struct ClickCase {
    const char* name;
    std::string events;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class QuickClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(QuickClick, PaintsTheCellUnderTheClick) {
    // The editor starts with the standard pointer in the middle of the grid;
    // a click paints cell (5, 5) in the pen colour 15 on the background 5.
    // The pointer rests at (300, 300) before the click and leaves for the
    // screenshot, so a click applied there would paint cell (30, 30).
    const support::RunResult run =
        support::RunInWindow({"--mouse", "absolute", "./stdsipka.kur"},
                             GetParam().events + "move 620 460\nshot painted.png\nkey Esc\n",
                             {"ZUVROL_SDL_QUICK_CLICKS=1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const host::Picture painted = support::ReadIndexedPng(run.Path("painted.png"));
    ASSERT_NO_FATAL_FAILURE(support::ExpectCellFivePainted(painted));
    auto at = [&](int x, int y) { return int(painted.indices[size_t(y) * 640 + x]); };
    EXPECT_EQ(at(301, 301), 5);
    EXPECT_EQ(at(309, 309), 5);
}

INSTANTIATE_TEST_SUITE_P(Sdl, QuickClick,
                         ::testing::Values(
                             // The pointer moved onto the cell; the click follows there.
                             ClickCase{"AfterMotion", "move 300 300\nmove 55 55\nclick left\n"},
                             // The pointer came onto the cell without any motion the
                             // host saw: only the click's own events tell where it is.
                             ClickCase{"WithoutMotion", "move 300 300\nclick left 55 55\n"}),
                         [](const ::testing::TestParamInfo<ClickCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
