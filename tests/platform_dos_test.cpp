// DOS outside the file system: console output to the text screen and to
// standard output, program parameters, and the exit chain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Cp852.h"
#include "platform/Dos.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"

namespace platform {
namespace {

using platform::operator""_cp852;

// Starts each test on a freshly reset machine without host hooks, then drives the DOS console,
// parameter and exit services. Console bytes go in through Write and are checked twice, as screen
// cells read by Row and as captured standard output. Tests that end the program run in a child
// process, where the exit code and standard error are the evidence.
void Boot() {
    ASSERT_TRUE(MachineReset(MachineOptions{}));
    SetHostHooks({});
}

void Write(std::string_view bytes) {
    for (char c : bytes) DosDisplayOutput(uint8_t(c));
}

// Each cell holds the character in its low byte and the attribute in its high byte. The result is
// code page 852 bytes, so accented text must be compared with a _cp852 literal, not with UTF-8.
std::string Row(int row, int columns = kTextColumns) {
    std::string text;
    for (int c = 0; c < columns; ++c)
        text.push_back(char(TextScreen()[row * kTextColumns + c] & 0xFF));
    return text;
}

TEST(DosConsole, OutputReachesTheTextScreenAndStandardOutputAsUtf8) {
    Boot();
    const uint64_t generation = TextScreenGeneration();
    testing::internal::CaptureStdout();
    Write("\r\n Chyba!\r\n"_cp852.view());
    Write("Žluťoučký kůň\tx\r\n"_cp852.view());
    Write("ab\bc\a"_cp852.view());
    DosFlushConsole();
    const std::string out = testing::internal::GetCapturedStdout();
    // CR LF becomes a single LF and the bell is dropped, while tab and backspace pass through
    // unchanged.
    EXPECT_EQ(out, "\n Chyba!\nŽluťoučký kůň\tx\nab\bc");
    EXPECT_EQ(Row(1, 8), " Chyba! ");
    // The text fills columns 0 to 12 and the tab moves to the next multiple of 8, column 16, which
    // leaves three blanks before the x.
    EXPECT_EQ(Row(2, 17), std::string("Žluťoučký kůň"_cp852.view()) + "   x");
    EXPECT_EQ(Row(3, 3), "ac ");  // BS moves back, the next character overwrites
    EXPECT_EQ(TextCursorPosition().row, 3);
    EXPECT_EQ(TextCursorPosition().column, 2);
    EXPECT_EQ(TextScreen()[kTextColumns] >> 8, 0x07);
    EXPECT_GT(TextScreenGeneration(), generation);
}

TEST(DosConsole, LongLinesWrapAndTheBottomRowScrolls) {
    Boot();
    testing::internal::CaptureStdout();
    for (int line = 0; line < 25; ++line) Write("line " + std::to_string(line) + "\r\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Row(0, 6), "line 1");
    EXPECT_EQ(Row(23, 7), "line 24");
    EXPECT_EQ(Row(24, 7), std::string(7, ' '));

    testing::internal::CaptureStdout();
    Write(std::string(85, 'x'));
    DosFlushConsole();
    // The wrap exists only on the screen; standard output gets no line break for it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(85, 'x'));
    // The 80th character wrapped the line and scrolled the screen once more.
    EXPECT_EQ(Row(22, 7), "line 24");
    EXPECT_EQ(Row(23), std::string(80, 'x'));
    EXPECT_EQ(Row(24, 6), "xxxxx ");
    EXPECT_EQ(TextCursorPosition().row, 24);
    EXPECT_EQ(TextCursorPosition().column, 5);
}

TEST(DosParameters, CountAndTextsFromOne) {
    Boot();
    DosSetParameters({"A.KUR", "B.PAL"});
    EXPECT_EQ(DosParamCount(), 2);
    EXPECT_EQ(DosParamStr(1), "A.KUR");
    EXPECT_EQ(DosParamStr(2), "B.PAL");
    EXPECT_EQ(DosParamStr(0), "");
    EXPECT_EQ(DosParamStr(3), "");
    // A reset also clears the parameters.
    Boot();
    EXPECT_EQ(DosParamCount(), 0);
}

// At namespace scope so that the exit routines, lambdas without captures, can append to it.
std::string trail;

TEST(DosExitChain, RunsNewestFirstAndEmptiesItself) {
    Boot();
    trail.clear();
    DosAddExitRoutine([] { trail += "a"; });
    DosAddExitRoutine([] { trail += "b"; });
    DosAddExitRoutine([] { trail += "c"; });
    DosRunExitChain();
    // Adds nothing to the trail, because the first run emptied the chain.
    DosRunExitChain();
    EXPECT_EQ(trail, "cba");
}

TEST(DosExitChain, AnEndingInsideARoutineRunsEachRoutineOnce) {
    EXPECT_EXIT(
        {
            Boot();
            SetHostHooks({.at_exit = [](int code) { std::fprintf(stderr, "at_exit %d;", code); }});
            DosAddExitRoutine([] { std::fputs("first;", stderr); });
            DosAddExitRoutine([] {
                std::fputs("second;", stderr);
                // Ends the program while DosTerminate(5) is still running the chain. "third" and
                // "second" have already been taken off, so only "first" is left to run, and the
                // later code 3 replaces 5 both for the hook and for the process.
                DosTerminate(3);
            });
            DosAddExitRoutine([] { std::fputs("third;", stderr); });
            DosTerminate(5);
        },
        testing::ExitedWithCode(3), "^third;second;first;at_exit 3;$");
}

// The text has no line end, so it appears only if the termination itself flushes what is pending.
TEST(DosExitChain, TerminateWritesPendingConsoleOutput) {
    // The death test matches standard error, so standard output goes there.
    EXPECT_EXIT(
        {
            Boot();
            dup2(fileno(stderr), fileno(stdout));
            Write("bez konce");
            DosTerminate(0);
        },
        testing::ExitedWithCode(0), "^bez konce$");
}

}  // namespace
}  // namespace platform
