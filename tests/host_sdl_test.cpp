// The window host for real: SDL's offscreen video driver stands in for a
// display, and the host's event seam pushes a script's lines into SDL's
// queue as the events a person's mouse and keyboard would cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    support::RunResult run = support::RunExecutable(
        {"--mouse", "absolute", "--screenshot", "end.png", "./stdsipka.kur"},
        {"SDL_VIDEODRIVER=offscreen", "ZUVROL_SDL_EVENTS=events.txt", "ZUVROL_HOST_STATS=1"},
        [&](const std::string& dir) {
            std::ofstream(dir + "/events.txt") << events;
            std::filesystem::copy_file(ZUVROL_BUILD_DATA_DIR "/stdsipka.kur",
                                       dir + "/stdsipka.kur");
        });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const host::IndexedImage painted = support::ReadIndexedPng(run.Path("painted.png"));
    ASSERT_EQ(painted.width, 640);
    ASSERT_EQ(painted.height, 480);
    auto at = [&](int x, int y) { return int(painted.indices[size_t(y) * 640 + x]); };
    EXPECT_EQ(at(51, 51), 15);
    EXPECT_EQ(at(59, 59), 15);
    EXPECT_EQ(at(61, 61), 5);
    EXPECT_EQ(at(41, 41), 5);
    // The end screenshot exists and the window presented what was drawn.
    support::ReadIndexedPng(run.Path("end.png"));
    EXPECT_NE(run.err.find("zuvrol host: presents"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("presents 0,"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("uploads 0,"), std::string::npos) << run.err;
}

TEST(SdlHost, NoDisplayIsAClearErrorThatSuggestsHeadless) {
    const support::RunResult run =
        support::RunExecutable({}, {"SDL_VIDEODRIVER=nosuchdriver", "DISPLAY="});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

}  // namespace
