// The console over graphics in the window: without a mouse driver the
// editor asks on the console whether to go on, while the graphics mode is
// already set. The window must show that question (the text screen) while
// the editor waits for the answer, and the graphics picture again once it
// is answered. The host's frame log (ZUVROL_SDL_FRAMES) keeps every
// presented picture and the order of presents and script steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Frame.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/Support.h"

namespace {

struct LogEntry {
    bool present = false;
    int number = 0;  // present: the frame's number; step: its script line
};

std::vector<LogEntry> ReadFrameLog(const std::string& path) {
    std::vector<LogEntry> entries;
    std::ifstream in(path);
    std::string word;
    int number = 0;
    while (in >> word >> number) entries.push_back({word == "present", number});
    return entries;
}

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
    const support::RunResult run = support::RunExecutable(
        {"--no-mouse", "./stdsipka.kur"},
        {"SDL_VIDEODRIVER=offscreen", "ZUVROL_SDL_EVENTS=events.txt", "ZUVROL_SDL_FRAMES=frames"},
        [&](const std::string& dir) {
            std::ofstream(dir + "/events.txt") << "key y\n"
                                                  "shot graphics.png\n"
                                                  "key Esc\n";
            std::filesystem::create_directory(dir + "/frames");
            std::filesystem::copy_file(ZUVROL_BUILD_DATA_DIR "/stdsipka.kur",
                                       dir + "/stdsipka.kur");
        });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<LogEntry> log = ReadFrameLog(run.Path("frames/log.txt"));
    size_t answer = 0;
    while (answer < log.size() && log[answer].present) ++answer;
    ASSERT_GT(answer, 0u) << "no frame was presented before the answer";
    ASSERT_LT(answer + 1, log.size());
    ASSERT_EQ(log[answer].number, 1);
    ASSERT_TRUE(log[answer + 1].present) << "no frame was presented after the answer";

    // The last frame before the answer is the text screen with the question.
    const host::IndexedImage question = support::ReadIndexedPng(
        run.Path("frames/frame-" + std::to_string(log[answer - 1].number) + ".png"));
    ASSERT_EQ(question.width, 640);
    ASSERT_EQ(question.height, 400);
    EXPECT_EQ(question.indices,
              ExpectedTextScreen({"", " Error!",
                                  "Bud nemate mys nebo vam nefunguje nebo k ni nemate ovladac.", "",
                                  "       Do you wish to continue? (Y/N)"}));

    // The first frame after it is the editor's graphics picture.
    const host::IndexedImage picture = support::ReadIndexedPng(
        run.Path("frames/frame-" + std::to_string(log[answer + 1].number) + ".png"));
    const host::IndexedImage settled = support::ReadIndexedPng(run.Path("graphics.png"));
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    EXPECT_EQ(picture.indices, settled.indices);
}

}  // namespace
