// The mouse driver and the keyboard as the input unit sees them, and the
// host polls they make.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Dos.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/RealMemory.h"
#include "platform/VideoBios.h"

namespace platform {
namespace {

// Boots a fresh machine for each test, feeds in motion, buttons or keystrokes from the host's
// side, and reads back what a program would see. Where polling matters, a hook installed after
// Boot, which clears the hooks, acts in the middle of the call under test. The poll log is shared
// and outlives Boot, so a test clears it before use. The last two tests end the process and run as
// death tests.
void Boot(bool mouse = true) {
    MachineOptions options;
    options.mouse_present = mouse;
    ASSERT_TRUE(MachineReset(options));
    SetHostHooks({});
}

std::vector<PollKind> polls;
void RecordPoll(PollKind kind) { polls.push_back(kind); }

TEST(MouseDriver, VectorAndResetDependOnTheDriverBeingInstalled) {
    Boot(true);
    const uint32_t vector = GetInterruptVector(0x33);
    EXPECT_NE(vector, 0u);
    // 0xCF is the IRET opcode; programs take a vector to a bare IRET for no driver.
    EXPECT_NE(ReadRealByte(vector), 0xCF);
    // Ratio, range and position leave their defaults first, so the checks below prove that the
    // reset restored them. It centres the pointer: (639 + 1) / 2 = 320.
    MouseSetMickeyRatio(2, 2);
    MouseSetHorizontalRange(0, 5119);
    MouseSetPosition(4000, 150);
    uint16_t buttons = 0;
    EXPECT_EQ(MouseReset(&buttons), 0xFFFF);
    EXPECT_GE(buttons, 2);
    const MouseDriverState& m = MouseDriverInspect();
    EXPECT_EQ(m.max_x, 639);
    EXPECT_EQ(m.max_y, 199);
    EXPECT_EQ(m.x, 320);
    EXPECT_EQ(m.y, 100);
    EXPECT_EQ(m.ratio_x, 8);
    EXPECT_EQ(m.ratio_y, 16);

    Boot(false);
    EXPECT_EQ(GetInterruptVector(0x33), 0u);
    EXPECT_NE(MouseReset(&buttons), 0xFFFF);
    MouseHostButton(1, true);
    uint16_t x = 0, y = 0;
    MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(buttons, 0);
}

TEST(MouseDriver, MickeysScaleByTheRatioAndKeepTheRemainders) {
    struct Case {
        uint16_t ratio;
        std::vector<int> motions;
        int expected;    // driver units moved
        int expected_y;  // the same unless the vertical ratio differs
    };
    // Each mickey counts as 8, and the sum with the kept remainder is divided by the ratio,
    // rounding toward zero. With ratio 3 the first three motions give 8 / 3 = 2 rest 2, 10 / 3 = 3
    // rest 1 and 9 / 3 = 3 rest 0.
    const Case cases[] = {
        {8, {5}, 5, 5},
        {16, {1, 1, 1}, 1, 1},                   // 8 + 8 + 8 = 24 -> one unit, 8 kept
        {9, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 8},  // 72 / 9, nothing lost
        {9, {1, -1}, 0, 0},                      // the remainder is spent going back
        {2, {-3}, -12, -12},
        {3, {1, 1, 1, -1}, 6, 6},  // 24 / 3 = 8, then -8 / 3 = -2 rest -2
        {0, {2}, 16, 16},          // a ratio of 0 moves as 1, the fastest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        Boot();
        MouseSetHorizontalRange(0, 1000);
        MouseSetVerticalRange(0, 1000);
        MouseSetPosition(500, 500);
        MouseSetMickeyRatio(c.ratio, c.ratio);
        // Motions go in one by one: their sum in a single call would not show a remainder lost
        // between calls.
        for (int motion : c.motions) MouseHostMotion(motion, motion);
        EXPECT_EQ(MouseDriverInspect().x, 500 + c.expected);
        EXPECT_EQ(MouseDriverInspect().y, 500 + c.expected_y);
    }
}

TEST(MouseDriver, RangesInEitherOrderClampEveryPosition) {
    Boot();
    MouseSetHorizontalRange(600, 100);
    MouseSetVerticalRange(50, 20);
    const MouseDriverState& m = MouseDriverInspect();
    EXPECT_EQ(m.min_x, 100);
    EXPECT_EQ(m.max_x, 600);
    EXPECT_EQ(m.min_y, 20);
    EXPECT_EQ(m.max_y, 50);
    EXPECT_EQ(m.y, 50);  // the reset's 100 was moved into the new range
    MouseSetPosition(5, 999);
    uint16_t buttons = 0, x = 0, y = 0;
    MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    MouseHostMotion(10000, -10000);
    MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 20);
}

TEST(MouseDriver, AbsoluteHostMovesScaleToTheDriverRange) {
    Boot();
    ASSERT_EQ(VbeSetMode(0x101, nullptr), kVbeOk);
    // Eight times the screen's last pixel: pixel p is driver position 8p.
    MouseSetHorizontalRange(0, 5112);
    MouseSetVerticalRange(0, 3832);
    // The range spans 639 pixel steps, so x is 100 * 5112 / 639 = 800.
    MouseHostMoveTo(100, 479);
    EXPECT_EQ(MouseDriverInspect().x, 800);
    EXPECT_EQ(MouseDriverInspect().y, 3832);
    MouseHostMoveTo(500, 300);
    EXPECT_EQ(MouseDriverInspect().x, 4000);
    EXPECT_EQ(MouseDriverInspect().y, 2400);
    MouseSetHorizontalRange(0, 639);
    MouseSetVerticalRange(0, 479);
    MouseHostMoveTo(-20, 900);
    EXPECT_EQ(MouseDriverInspect().x, 0);
    EXPECT_EQ(MouseDriverInspect().y, 479);
}

TEST(MouseDriver, StateReadIsAPollThatSeesTheHostsButtons) {
    Boot();
    polls.clear();
    // The hook runs inside MouseGetState before the buttons are read, so its press shows in that
    // same call.
    SetHostHooks({.poll = [](PollKind kind) {
        RecordPoll(kind);
        MouseHostButton(0x02, true);
    }});
    const uint64_t before = PollCount();
    uint16_t buttons = 0, x = 0, y = 0;
    MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(buttons, 0x02);
    EXPECT_EQ(PollCount(), before + 1);
    EXPECT_EQ(polls, std::vector<PollKind>{PollKind::MouseState});
    // Left in place, the hook would press the button again during the next read.
    SetHostHooks({});
    MouseHostButton(0x02, false);
    MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(buttons, 0);
}

// The PC BIOS ring has sixteen slots and keeps one empty to tell full from empty. A refused key
// must not disturb the fifteen stored ones.
TEST(Keyboard, BufferHoldsFifteenKeystrokes) {
    Boot();
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(BiosStoreKeystroke(uint8_t('a' + i), 0)) << i;
    EXPECT_FALSE(BiosStoreKeystroke('z', 0));
    EXPECT_EQ(KeyboardBufferedCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(DosRawInput(), 'a' + i);
    EXPECT_EQ(KeyboardBufferedCount(), 0);
    // The ring goes on past its end.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(BiosStoreKeystroke(uint8_t('0' + i), 0));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(DosRawInput(), '0' + i);
}

TEST(Keyboard, RawInputGivesZeroThenTheScanCodeOfExtendedKeys) {
    Boot();
    struct Case {
        uint8_t character, scan;
        std::vector<uint8_t> bytes;
    };
    // A character of 0x00 or 0xE0 with a scan code takes two reads, and the status must stay true
    // between them; 0xE0 with scan 0 takes one.
    const Case cases[] = {
        {0x00, 0x48, {0x00, 0x48}},  // Up
        {0xE0, 0x50, {0x00, 0x50}},  // grey Down
        {0xE0, 0x00, {0xE0}},        // the character Ó
        {'r', 0x13, {'r'}},         {0x0D, 0x1C, {0x0D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.character));
        ASSERT_TRUE(BiosStoreKeystroke(c.character, c.scan));
        for (uint8_t expected : c.bytes) {
            EXPECT_TRUE(DosInputStatus());
            EXPECT_EQ(DosRawInput(), expected);
        }
        EXPECT_FALSE(DosInputStatus());
    }
}

TEST(Keyboard, FlushDiscardsTheBufferAndAPendingScanCode) {
    Boot();
    BiosStoreKeystroke(0, 0x3C);
    BiosStoreKeystroke('x', 0x2D);
    // This read leaves scan code 0x3C owed and 'x' buffered. A flush that emptied only the buffer
    // would make the last read return 0x3C.
    EXPECT_EQ(DosRawInput(), 0);
    DosFlushInput();
    EXPECT_FALSE(DosInputStatus());
    BiosStoreKeystroke('y', 0x15);
    EXPECT_EQ(DosRawInput(), 'y');
}

TEST(Keyboard, StatusAndRawInputPollTheHostUntilAKeyArrives) {
    Boot();
    polls.clear();
    SetHostHooks({.poll = [](PollKind kind) {
        RecordPoll(kind);
        // The poll is logged before the count is tested. The status call makes the first, so the
        // key arrives on the raw read's third.
        if (kind == PollKind::RawKey && polls.size() == 4) BiosStoreKeystroke('k', 0x25);
    }});
    EXPECT_FALSE(DosInputStatus());
    EXPECT_EQ(DosRawInput(), 'k');
    EXPECT_EQ(polls, (std::vector<PollKind>{PollKind::KeyStatus, PollKind::RawKey, PollKind::RawKey,
                                            PollKind::RawKey}));
    SetHostHooks({});
}

TEST(Keyboard, ShiftFlagsComeFromTheHost) {
    Boot();
    EXPECT_EQ(BiosShiftFlags(), 0);
    KeyboardHostSetShift(kShiftLeft | kCtrl);
    EXPECT_EQ(BiosShiftFlags(), 0x06);
    Boot();
    EXPECT_EQ(BiosShiftFlags(), 0);
}

TEST(Keyboard, RawInputWithNoHostEndsTheRunInsteadOfHanging) {
    // Boot left no hook that could bring a key. If the read returned, the exit code would be 7.
    EXPECT_EXIT(
        {
            Boot();
            DosAddExitRoutine([] { std::fputs("exit chain ran", stderr); });
            DosRawInput();
            std::exit(7);  // not reached
        },
        testing::ExitedWithCode(0), "^exit chain ran$");
}

TEST(Host, TerminationRequestEndsTheProgramAtTheNextPoll) {
    // The request itself returns; the poll in DosInputStatus acts on it, even with a key already
    // buffered.
    EXPECT_EXIT(
        {
            Boot();
            RequestTermination();
            BiosStoreKeystroke('a', 0);
            DosInputStatus();
            std::exit(7);  // not reached
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
