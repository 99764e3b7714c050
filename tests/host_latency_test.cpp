// Mouse latency in the window: a motion delivered to the program shows in
// the very next frame the window presents. The host's frame log
// (ZUVROL_SDL_FRAMES) keeps every presented picture and the order of
// presents and script steps, so the test finds the first frame presented
// after each motion and compares it with the settled screen that a
// screenshot takes once the editor waits again.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SdlRun.h"
#include "tests/support/Support.h"

namespace {

struct LatencyCase {
    const char* name;
    std::vector<std::string> args;
    std::string events;
    std::vector<int> motion_lines;  // the script lines whose motion is checked
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.name; }

class MouseLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(MouseLatency, TheNextPresentedFrameShowsTheMovedPointer) {
    const LatencyCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back("./stdsipka.kur");
    const support::RunResult run = support::RunInWindowWithFrames(args, c.events);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<support::FrameLogEntry> log = support::ReadFrameLog(run);
    ASSERT_FALSE(log.empty());

    for (size_t k = 0; k < c.motion_lines.size(); ++k) {
        const int line = c.motion_lines[k];
        SCOPED_TRACE("motion on line " + std::to_string(line));
        size_t at = 0;
        while (at < log.size() && (log[at].present || log[at].number != line)) ++at;
        ASSERT_LT(at, log.size()) << "the step was never applied";
        int before = 0, after = 0;
        for (size_t i = 0; i < at; ++i) {
            if (log[i].present) before = log[i].number;
        }
        size_t next = at + 1;
        while (next < log.size() && !log[next].present) {
            // The script waits for the screen, so the next step (the
            // screenshot) comes only after the reaction was presented.
            ASSERT_EQ(log[next].number, line) << "a later step came before any frame";
            ++next;
        }
        ASSERT_LT(next, log.size()) << "no frame was presented after the motion";
        after = log[next].number;
        ASSERT_GT(before, 0);

        const host::Picture settled =
            support::ReadIndexedPng(run.Path("settled-" + std::to_string(k + 1) + ".png"));
        const host::Picture previous = support::ReadFrame(run, before);
        const host::Picture first = support::ReadFrame(run, after);
        ASSERT_EQ(first.width, 640);
        ASSERT_EQ(first.height, 480);
        // The motion moved the pointer, and the first frame after it is the
        // settled picture, pointer and all.
        EXPECT_NE(previous.indices, settled.indices);
        EXPECT_EQ(first.indices, settled.indices);
    }
}

INSTANTIATE_TEST_SUITE_P(Sdl, MouseLatency,
                         ::testing::Values(LatencyCase{"Absolute",
                                                       {"--mouse", "absolute"},
                                                       "move 300 300\n"
                                                       "shot settled-1.png\n"
                                                       "move 420 120\n"
                                                       "shot settled-2.png\n"
                                                       "move 101 397\n"
                                                       "shot settled-3.png\n"
                                                       "key Esc\n",
                                                       {1, 3, 5}},
                                           // A click captures the mouse; the motion that follows
                                           // reaches the driver as mickeys.
                                           LatencyCase{"Captured",
                                                       {"--mouse", "relative"},
                                                       "click left\n"
                                                       "motion 40 -30\n"
                                                       "shot settled-1.png\n"
                                                       "motion -120 64\n"
                                                       "shot settled-2.png\n"
                                                       "key Esc\n",
                                                       {2, 4}}),
                         [](const ::testing::TestParamInfo<LatencyCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
