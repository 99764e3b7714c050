// The console over graphics in the window: without a mouse driver the
// editor asks on the console whether to go on, while the graphics mode is
// already set. The window must show that question (the text screen) while
// the editor waits for the answer, and the graphics picture again once it
// is answered. The host's frame log (ZUVROL_SDL_FRAMES) keeps every
// presented picture and the order of presents and script steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Frame.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/SdlRun.h"
#include "tests/support/Support.h"

namespace {

// The text screen as a person sees the question: the lines written from the
// top of a blank screen in the default attribute, drawn by the window's
// text renderer.
std::vector<uint8_t> ExpectedTextScreen(const std::vector<std::string>& lines) {
    EXPECT_TRUE(platform::MachineReset(platform::MachineOptions{}));
    platform::ClearTextScreen();
    uint16_t* cells = platform::TextScreen();
    for (size_t row = 0; row < lines.size(); ++row) {
        for (size_t column = 0; column < lines[row].size(); ++column) {
            cells[row * platform::kTextColumns + column] =
                uint16_t(0x0700 | uint8_t(lines[row][column]));
        }
    }
    std::vector<uint8_t> pixels(size_t(platform::kTextColumns) * host::kTextCellWidth *
                                platform::kTextRows * host::kTextCellHeight);
    host::RenderTextScreen(pixels.data());
    return pixels;
}

TEST(ConsoleOverGraphics, TheWindowShowsTheQuestionThenThePictureAgain) {
    const support::RunResult run = support::RunInWindowWithFrames(
        {"--no-mouse", "./stdsipka.kur"}, "key y\nshot graphics.png\nkey Esc\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<support::FrameLogEntry> log = support::ReadFrameLog(run);
    size_t answer = 0;
    while (answer < log.size() && log[answer].present) ++answer;
    ASSERT_GT(answer, 0u) << "no frame was presented before the answer";
    ASSERT_LT(answer + 1, log.size());
    ASSERT_EQ(log[answer].number, 1);
    ASSERT_TRUE(log[answer + 1].present) << "no frame was presented after the answer";

    // The last frame before the answer is the text screen with the question.
    const host::Picture question = support::ReadFrame(run, log[answer - 1].number);
    ASSERT_EQ(question.width, 640);
    ASSERT_EQ(question.height, 400);
    EXPECT_EQ(question.indices,
              ExpectedTextScreen({"", " Error!",
                                  "Bud nemate mys nebo vam nefunguje nebo k ni nemate ovladac.", "",
                                  "       Do you wish to continue? (Y/N)"}));

    // The first frame after it is the editor's graphics picture.
    const host::Picture picture = support::ReadFrame(run, log[answer + 1].number);
    const host::Picture settled = support::ReadIndexedPng(run.Path("graphics.png"));
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    EXPECT_EQ(picture.indices, settled.indices);
}

}  // namespace
