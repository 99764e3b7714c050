// The headless host on the emulated machine: a stand-in program polls the
// mouse and draws, and the test watches when the script's steps arrive,
// what the screenshots hold and how the run ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/ConsoleFont.h"
#include "host/Frame.h"
#include "host/Headless.h"
#include "host/IndexedPng.h"
#include "platform/Dac.h"
#include "platform/Dos.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "tests/support/Support.h"

namespace {

class Headless : public ::testing::Test {
  protected:
    support::TempDir temp_{"zuvrol-headless"};
    const std::string dir_ = temp_.path;

    void SetUp() override {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        ASSERT_EQ(platform::VbeSetMode(0x101, nullptr), platform::kVbeOk);
        platform::MouseSetHorizontalRange(0, 639);
        platform::MouseSetVerticalRange(0, 479);
    }
    void TearDown() override { platform::SetHostHooks({}); }
    void Start(const std::string& text, const std::string& screenshot = "") {
        host::Script script;
        std::string message;
        ASSERT_TRUE(host::ParseScript(text, "test", &script, &message)) << message;
        host::HeadlessStart(std::move(script), screenshot);
    }
    // Polls the mouse until its x position becomes x; returns the polls
    // that took, or -1 after limit polls. draw_until: the stand-in program
    // writes VRAM on each of its first polls up to that many.
    static int PollsUntilX(int x, int limit, int draw_until = 0) {
        for (int poll = 1; poll <= limit; ++poll) {
            uint16_t buttons = 0, mx = 0, my = 0;
            platform::MouseGetState(&buttons, &mx, &my);
            if (mx == x) return poll;
            if (poll <= draw_until) {
                platform::Vram()[poll] = uint8_t(poll);
                platform::NoteVramWrite(uint32_t(poll), 1);
            }
        }
        return -1;
    }
    static int PollsUntilButtons(uint16_t wanted, int limit) {
        for (int poll = 1; poll <= limit; ++poll) {
            uint16_t buttons = 0, mx = 0, my = 0;
            platform::MouseGetState(&buttons, &mx, &my);
            if (buttons == wanted) return poll;
        }
        return -1;
    }
};

TEST_F(Headless, StepsArriveWhenTheProgramRests) {
    Start("move 100 50\nmove 200 60\nclick left 300 70\n");
    EXPECT_EQ(PollsUntilX(100, 100), 16);
    // While the program keeps drawing, the next step waits for it: its last
    // drawing shows at poll 41, then come 16 quiet polls.
    EXPECT_EQ(PollsUntilX(200, 200, 40), 41 + 16);
    EXPECT_EQ(PollsUntilX(300, 100), 16);
    // A click presses and releases on separate polls.
    EXPECT_EQ(PollsUntilButtons(1, 100), 16);
    EXPECT_EQ(PollsUntilButtons(0, 100), 16);
    EXPECT_EQ(platform::MouseDriverInspect().y, 70);
}

TEST_F(Headless, DacWritesCountAsDrawing) {
    Start("move 5 5\n");
    const int start_x = platform::MouseDriverInspect().x;
    for (int poll = 0; poll < 30; ++poll) {
        platform::DacWriteIndex(3);
        for (int c = 0; c < 3; ++c) platform::DacWriteData(uint8_t(poll));
        uint16_t buttons = 0, x = 0, y = 0;
        platform::MouseGetState(&buttons, &x, &y);
        ASSERT_EQ(x, start_x) << poll;
    }
    EXPECT_EQ(PollsUntilX(5, 100), 16);
}

TEST_F(Headless, KeysModifiersAndRawReads) {
    Start("hold Shift\nkey Ctrl+a\ntype xy\nunhold Shift\n");
    // A raw read takes each step at once.
    EXPECT_EQ(platform::DosRawInput(), 0x01);
    EXPECT_EQ(platform::BiosShiftFlags() & platform::kShiftLeft, platform::kShiftLeft);
    EXPECT_EQ(platform::DosRawInput(), 'x');
    EXPECT_EQ(platform::DosRawInput(), 'y');
    for (int poll = 0; poll < 20; ++poll) platform::DosInputStatus();
    EXPECT_EQ(platform::BiosShiftFlags() & platform::kShiftLeft, 0);
}

TEST_F(Headless, AKeysModifiersAreDownUntilTheNextStep) {
    Start("hold Alt\nkey Ctrl+Shift+Z\nkey z\n");
    EXPECT_EQ(platform::DosRawInput(), 0x1A);
    EXPECT_EQ(platform::BiosShiftFlags(), platform::kAlt | platform::kCtrl | platform::kShiftLeft);
    // The held Alt stays; the key's own Ctrl and Shift are let go.
    EXPECT_EQ(platform::DosRawInput(), 'z');
    EXPECT_EQ(platform::BiosShiftFlags(), platform::kAlt);
}

TEST_F(Headless, ShotsHoldTheIndicesAndTheScaledDac) {
    uint8_t* vram = platform::Vram();
    for (int i = 0; i < 640 * 480; ++i) vram[i] = uint8_t(i % 251);
    platform::DacWriteIndex(1);
    platform::DacWriteData(63);
    platform::DacWriteData(32);
    platform::DacWriteData(0);
    const std::string path = dir_ + "/now.png";
    Start("shot " + path + "\n");
    PollsUntilX(-1, 20);
    host::Picture image;
    std::string error;
    ASSERT_TRUE(host::ReadIndexedPng(path, &image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(0, std::memcmp(image.indices.data(), vram, image.indices.size()));
    ASSERT_EQ(image.palette.size(), 768u);
    EXPECT_EQ(image.palette[3], 255);
    EXPECT_EQ(image.palette[4], 130);
    EXPECT_EQ(image.palette[5], 0);
    // Entry 15 of the default palette is white.
    EXPECT_EQ(image.palette[45], 255);
}

TEST_F(Headless, TheTextScreenIsDrawnEightBySixteenACell) {
    platform::BiosSetVideoMode(3);
    uint16_t* cells = platform::TextScreen();
    for (int i = 0; i < 80 * 25; ++i) cells[i] = 0x0720;
    cells[1 * 80 + 2] = 0x1F20;    // a blank on blue
    cells[24 * 80 + 79] = 0xCE20;  // blink bit set: the background is 4, red
    cells[0] = 0x0E00 | 'A';
    platform::TouchTextScreen();
    host::Picture image;
    host::CaptureScreen(&image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    auto at = [&](int x, int y) { return int(image.indices[size_t(y) * 640 + x]); };
    EXPECT_EQ(at(16, 16), 1);
    EXPECT_EQ(at(23, 31), 1);
    EXPECT_EQ(at(24, 16), 0);
    EXPECT_EQ(at(15, 31), 0);
    EXPECT_EQ(at(632, 384), 4);
    EXPECT_EQ(at(639, 399), 4);
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool bit = (host::kConsoleFont16['A' * 16 + y] & (0x80 >> x)) != 0;
            ASSERT_EQ(at(x, y), bit ? 14 : 0) << x << "," << y;
            lit += bit;
        }
    }
    EXPECT_GT(lit, 10);
}

TEST_F(Headless, AUsedUpScriptEndsTheRunWithItsScreenshot) {
    const std::string path = dir_ + "/end.png";
    platform::Vram()[0] = 9;
    EXPECT_EXIT(
        {
            Start("move 1 1\n", path);
            PollsUntilX(-1, 100);
            std::_Exit(3);  // not reached: the host ends the run
        },
        ::testing::ExitedWithCode(0), "");
    host::Picture image;
    std::string error;
    ASSERT_TRUE(host::ReadIndexedPng(path, &image, &error)) << error;
    EXPECT_EQ(image.indices[0], 9);
}

TEST_F(Headless, AProgramThatEndsItselfGetsItsScreenshotToo) {
    const std::string path = dir_ + "/self.png";
    EXPECT_EXIT(
        {
            Start("", path);
            platform::DosTerminate(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(Headless, AScreenshotThatCannotBeWrittenFailsTheRun) {
    EXPECT_EXIT(
        {
            Start("", dir_ + "/no/such/dir/end.png");
            PollsUntilX(-1, 100);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "no/such/dir/end.png");
}

}  // namespace
