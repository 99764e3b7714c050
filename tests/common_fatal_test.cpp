// The fatal error screen answered as a user would: keys arrive while the
// screen waits at the raw key read; keys typed before it appeared are
// discarded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "common/FatalError.h"
#include "input/Keyboard.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/Toolkit.h"

namespace {

using common::FatalError;

// Keys (character, scan code) typed one at a time whenever the program waits
// in a raw key read with an empty buffer.
std::deque<std::pair<uint8_t, uint8_t>> typed;

void TypeAtRawPoll(platform::PollKind kind) {
    if (kind != platform::PollKind::RawKey || platform::KeyboardBufferedCount() != 0) return;
    if (typed.empty()) {
        std::fputs("the screen waited for a key the test did not type\n", stderr);
        std::abort();
    }
    platform::BiosStoreKeystroke(typed.front().first, typed.front().second);
    typed.pop_front();
}

// The 80 x 25 console, rows joined, so wrapped text reads on.
std::string Console() {
    const uint16_t* cells = platform::TextScreen();
    std::string text;
    for (int i = 0; i < 80 * 25; ++i) text.push_back(char(cells[i] & 0xFF));
    return text;
}
void DumpConsole(int) { std::fputs(Console().c_str(), stderr); }

constexpr std::pair<uint8_t, uint8_t> kEnter{13, 0x1C}, kEsc{27, 0x01}, kF1{0, 0x3B},
    kShiftF6{0, 0x59}, kAltF7{0, 0x6E}, kLowerY{'y', 0x15}, kUpperY{'Y', 0x15}, kLowerN{'n', 0x31},
    kUpperN{'N', 0x31}, kLetterX{'x', 0x2D};

class FatalTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        input::KeyboardInit();
        typed.clear();
        platform::SetHostHooks({TypeAtRawPoll, support::EndUnexpectedly});
    }
    void TearDown() override { platform::SetHostHooks({}); }
    // Keys waiting in the buffer before the screen is shown.
    static void TypeAhead(std::pair<uint8_t, uint8_t> key) {
        platform::BiosStoreKeystroke(key.first, key.second);
    }
};

TEST_F(FatalTest, ContinueModeShowsTheScreenAndReturnsAfterAnyKey) {
    TypeAhead(kEnter);
    typed = {kF1};  // an extended key: 0 and its scan code
    FatalError("Mys nenalezena.", common::kFatalContinue);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(platform::KeyboardBufferedCount(), 0) << "scan code byte left behind";
    const std::string console = Console();
    EXPECT_EQ(console.substr(80, 7), " Error!");
    EXPECT_EQ(console.substr(160, 15), "Mys nenalezena.");
    EXPECT_EQ(console.substr(320, 33), "       Press any key to continue.");
}

TEST_F(FatalTest, AskModeWaitsForYesOrNoAndDiscardsEarlierKeys) {
    struct Case {
        uint8_t mode;
        std::pair<uint8_t, uint8_t> answer;
    };
    for (const Case& c : {Case{2, kLowerY}, {2, kUpperY}, {5, kUpperY}, {255, kLowerY}}) {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        TypeAhead(kUpperN);  // would end the program, were it not discarded
        typed = {kEnter, kEsc, kLetterX, kShiftF6, kAltF7, kF1, c.answer};
        FatalError("Otazka", c.mode);
        EXPECT_TRUE(typed.empty()) << int(c.mode);
        EXPECT_EQ(platform::KeyboardBufferedCount(), 0);
        EXPECT_NE(Console().find("       Do you wish to continue? (Y/N)"), std::string::npos);
    }
}

TEST_F(FatalTest, EndingModesExitWithCode0) {
    struct Case {
        uint8_t mode;
        std::pair<uint8_t, uint8_t> key;
        const char* prompt;
    };
    for (const Case& c : {Case{0, kF1, "Press any key to exit program\\."},
                          {0, kEsc, "Press any key to exit program\\."},
                          {2, kLowerN, "Do you wish to continue\\? \\(Y/N\\)"},
                          {2, kUpperN, "Do you wish to continue\\? \\(Y/N\\)"},
                          {5, kLowerN, "Do you wish to continue\\? \\(Y/N\\)"}}) {
        const auto answer = [&c] {
            platform::SetHostHooks({TypeAtRawPoll, DumpConsole});
            TypeAhead(kUpperY);
            // Mode 0 takes the first key; the question passes over Enter.
            typed = {c.mode == 0 ? c.key : kEnter, c.key};
            FatalError("Konec", c.mode);
            std::fputs("returned", stderr);
        };
        EXPECT_EXIT(answer(), testing::ExitedWithCode(0),
                    std::string(" Error!.*Konec.*") + c.prompt)
            << int(c.mode);
    }
}

// The keyboard unit's hooks answer the screen, also when a caller puts
// another routine in after KeyboardInit.
TEST_F(FatalTest, ASubstitutedKeySourceAnswers) {
    static int flushes = 0, reads = 0;
    flushes = reads = 0;
    input::Keys().FlushKeys = [] { ++flushes; };
    input::Keys().ReadChar = [] {
        ++reads;
        return uint8_t('y');
    };
    FatalError("Otazka", common::kFatalAsk);
    input::KeyboardInit();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(flushes, 2);  // before the question and after the answer
}

}  // namespace
