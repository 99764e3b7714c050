// The mouse unit on the emulated machine: the driver check, the polled
// state with button exchange and motion scaling, and the waiting loops.
#include <gtest/gtest.h>

#include "common/ShortText.h"
#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "support/Units.h"

namespace {

using platform::MouseDriverInspect;

// Host input delivered at a given poll: a test writes what the user does
// while a waiting loop polls.
struct Feed {
    // FeedPoll raises this before it calls at_poll, so the first poll after a reset is number 1.
    uint64_t polls = 0;
    // A plain function pointer, so the lambdas stored here can capture nothing and reach their
    // test only through globals. Null means polls are merely counted.
    void (*at_poll)(uint64_t n) = nullptr;
};
// Shared by the poll hook and the test bodies; StartMachine resets it, so neither a count nor a
// callback carries over from one test to the next.
Feed feed;

void FeedPoll(platform::PollKind) {
    ++feed.polls;
    if (feed.at_poll != nullptr) feed.at_poll(feed.polls);
}

// Brings the machine up as far as the graphics mode but leaves MouseStartup to the caller, so a
// test can first set motion scaling or prepare the answer to the missing driver. The feed is
// cleared before the hook goes in, so an old callback cannot run during the set-up.
void StartMachine(bool mouse_present = true) {
    platform::MachineOptions options;
    options.mouse_present = mouse_present;
    ASSERT_TRUE(platform::MachineReset(options));
    feed = Feed{};
    platform::SetHostHooks({FeedPoll, nullptr});
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    display::SetGraphicsMode(0x101);
}

class MouseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartMachine();
        input::MouseStartup();
    }
    // Without this the hook would stay installed after the test and go on counting into the shared
    // feed.
    void TearDown() override { platform::SetHostHooks({}); }
};

TEST_F(MouseTest, StartupSetsRatioRangeAndCentre) {
    const auto& driver = MouseDriverInspect();
    EXPECT_EQ(driver.ratio_x, 9);
    EXPECT_EQ(driver.ratio_y, 9);
    EXPECT_EQ(driver.min_x, 0);
    EXPECT_EQ(driver.max_x, 639);
    EXPECT_EQ(driver.min_y, 0);
    EXPECT_EQ(driver.max_y, 479);
    // The centre is halved from the largest coordinates and rounded down: 639 / 2 = 319 and 479 /
    // 2 = 239.
    EXPECT_EQ(input::Mouse().x, 319);
    EXPECT_EQ(input::Mouse().y, 239);
    uint16_t x = 0, y = 0;
    input::GetMickeyRatio(x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
}

// Stands outside the fixture because the scaling flag must be set before MouseStartup, which the
// fixture's SetUp has already called. For the same reason it removes the host hooks itself.
TEST(MouseStartupTest, StartupWithMotionScalingUsesFineRatio) {
    StartMachine();
    input::MotionScaling() = true;
    input::MouseStartup();
    EXPECT_EQ(MouseDriverInspect().ratio_x, 2);
    // The driver's range and position are in eighths of a pixel here: 319 * 8 = 2552 in the driver
    // still reads back as pixel 319.
    EXPECT_EQ(MouseDriverInspect().max_x, 639 * 8);
    EXPECT_EQ(MouseDriverInspect().x, 319 * 8);
    EXPECT_EQ(input::Mouse().x, 319);
    platform::SetHostHooks({});
}

TEST(MouseStartupTest, NoDriverAnsweredYesLeavesTheMouseAtRest) {
    StartMachine(false);
    // The fatal screen discards earlier keys, so the answer is typed while
    // it waits.
    feed.at_poll = [](uint64_t) {
        // Runs at each poll, so the check for an empty buffer keeps a single answer waiting
        // instead of filling the buffer with them.
        if (platform::KeyboardBufferedCount() == 0) platform::BiosStoreKeystroke('y', 0x15);
    };
    input::MouseStartup();
    // The typing must stop here, or a fed 'y' could end the wait below in place of the 'a'.
    feed.at_poll = nullptr;
    // Taken after startup, which may itself call the driver. The same count at the end shows that
    // none of the calls in between reached it.
    const uint64_t calls = MouseDriverInspect().calls;

    input::SetMouseRange(0, 0, 639, 479);
    input::SetMickeyRatio(4, 4);
    input::SetMotionScaling(true);
    // The program's own placement stands; no driver reading replaces it.
    input::SetMousePos(100, 50);
    platform::MouseHostButton(input::kButtonLeft, true);
    input::ReadMouseState();
    EXPECT_EQ(input::MouseButtons(), 0);
    EXPECT_FALSE(input::Mouse().left);
    EXPECT_EQ(input::Mouse().x, 100);
    EXPECT_EQ(input::Mouse().y, 50);
    // A key still ends a wait.
    platform::BiosStoreKeystroke('a', 0x1E);
    input::WaitForInput();
    EXPECT_EQ(MouseDriverInspect().calls, calls);
    platform::SetHostHooks({});
}

// The host's absolute pointer (a script's "move", the window's absolute
// mouse) at every screen pixel reads back as that pixel, with motion
// scaling on and off, in every adapter profile that shows the editor's mode
// (without VESA the program stops at the mode set).
TEST(MouseAbsoluteTest, EveryScreenPixelReadsBackAsItself) {
    // Counts the profiles that get past the size check below; the minimum at the end keeps the
    // test from passing because nearly all were skipped.
    int profiles = 0;
    for (const char* adapter :
         {"vbe3", "vbe2", "noddc", "no101h", "gran4k", "splitwin", "nowinfunc"}) {
        platform::MachineOptions options;
        options.adapter = adapter;
        ASSERT_TRUE(support::StartGraphics(options)) << adapter;
        input::MouseStartup();
        const int max_x = display::Display().ScreenMaxX, max_y = display::Display().ScreenMaxY;
        const platform::VideoOutput out = platform::CurrentOutput();
        // The host's pixels are those of the mode shown.
        if (out.text || out.width != max_x + 1 || out.height != max_y + 1) continue;
        ++profiles;
        for (const bool scaling : {false, true}) {
            input::SetMotionScaling(scaling);
            // Failures are counted and only the first is kept, giving one message per pass. A
            // plain number is a column from the first loop; 10000 is added for a row from the
            // second, so 10012 means y = 12.
            int wrong = 0, first = -1;
            for (int x = 0; x <= max_x; ++x) {
                // The remainder keeps y on the screen when there are more columns than rows. At
                // 640 x 480, x = 0 gives y = 479, x = 479 gives 0 and x = 480 starts again at 479.
                platform::MouseHostMoveTo(x, max_y - x % (max_y + 1));
                input::ReadMouseState();
                if (input::Mouse().x != x || input::Mouse().y != max_y - x % (max_y + 1)) {
                    if (wrong++ == 0) first = x;
                }
            }
            for (int y = 0; y <= max_y; ++y) {
                platform::MouseHostMoveTo(max_x - y, y);
                input::ReadMouseState();
                if (input::Mouse().x != max_x - y || input::Mouse().y != y) {
                    if (wrong++ == 0) first = 10000 + y;
                }
            }
            EXPECT_EQ(wrong, 0) << adapter << (scaling ? ", scaling" : "") << ": first at "
                                << first;
        }
    }
    EXPECT_GE(profiles, 5);
}

TEST_F(MouseTest, PointerInBoxIsInclusiveOnTheLastPolledPosition) {
    platform::MouseHostMoveTo(10, 20);
    input::ReadMouseState();
    struct Case {
        int16_t x1, y1, x2, y2;
        bool inside;
    };
    // Boxes that miss the point by one pixel on one side, boxes with the point on a corner, and
    // last a reversed one (x1 = 10, x2 = 9), which contains nothing.
    const Case cases[] = {
        {10, 20, 10, 20, true}, {11, 20, 11, 20, false}, {10, 21, 10, 21, false},
        {0, 0, 9, 479, false},  {0, 0, 10, 20, true},    {10, 20, 639, 479, true},
        {-5, -5, 10, 20, true}, {10, 20, 9, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input::PointerInBox(c.x1, c.y1, c.x2, c.y2), c.inside)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
    // The mouse moved, but nobody polled.
    platform::MouseHostMoveTo(300, 300);
    // The answer still comes from (10, 20), the position of the last ReadMouseState.
    EXPECT_TRUE(input::PointerInBox(10, 20, 10, 20));
}

TEST_F(MouseTest, SwapButtonsExchangesLeftAndRightKeepsMiddle) {
    struct Case {
        uint16_t physical;
        bool swap;
        uint16_t buttons;
        bool left, right;
    };
    // Bit 1 is left, 2 right and 4 middle. Right and middle together are 6; exchanged they read as
    // 5, left and middle.
    const Case cases[] = {
        {0, true, 0, false, false}, {1, true, 2, false, true},  {2, true, 1, true, false},
        {3, true, 3, true, true},   {4, true, 4, false, false}, {6, true, 5, true, false},
        {2, false, 2, false, true}, {5, false, 5, true, false},
    };
    for (const Case& c : cases) {
        input::SwapButtons() = c.swap;
        // Sets or releases each of the three buttons, so nothing stays pressed from the case
        // before.
        for (const uint16_t bit : {1, 2, 4})
            platform::MouseHostButton(bit, (c.physical & bit) != 0);
        input::ReadMouseState();
        EXPECT_EQ(input::MouseButtons(), c.buttons) << c.physical << " swap " << c.swap;
        EXPECT_EQ(input::Mouse().left, c.left) << c.physical;
        EXPECT_EQ(input::Mouse().right, c.right) << c.physical;
    }
}

TEST_F(MouseTest, MotionScalingWorksInEightfoldDriverUnits) {
    // Moves off the centre first, so the checks below show that switching scaling on really
    // re-centres the pointer.
    platform::MouseHostMoveTo(17, 33);
    input::ReadMouseState();
    input::SetMotionScaling(true);
    // A reference to the driver's live state: the later checks see each change without asking
    // again.
    const auto& driver = MouseDriverInspect();
    EXPECT_EQ(driver.max_x, 639 * 8);
    EXPECT_EQ(driver.max_y, 479 * 8);
    EXPECT_EQ(driver.x, 319 * 8);
    EXPECT_EQ(driver.y, 239 * 8);
    EXPECT_EQ(input::Mouse().x, 319);

    // With eight mickeys per eight pixels one mickey is one driver unit.
    input::SetMickeyRatio(8, 8);
    // Motion is relative, so the present position is subtracted to land on 800 and 7: from 2552
    // the x step is -1752. Divided by 8 these read as pixels 100 and 0, the 7 being rounded down.
    platform::MouseHostMotion(800 - driver.x, 7 - driver.y);
    ASSERT_EQ(driver.x, 800);
    input::ReadMouseState();
    EXPECT_EQ(input::Mouse().x, 100);
    EXPECT_EQ(input::Mouse().y, 0);

    input::SetMousePos(5, 6);
    EXPECT_EQ(driver.x, 40);
    EXPECT_EQ(driver.y, 48);
    input::SetMouseRange(10, 20, 30, 40);
    EXPECT_EQ(driver.min_x, 80);
    EXPECT_EQ(driver.max_y, 320);

    // Turning it off also re-centres the pointer.
    input::SetMotionScaling(false);
    EXPECT_EQ(driver.max_x, 639);
    EXPECT_EQ(driver.x, 319);
    EXPECT_EQ(input::Mouse().y, 239);
}

TEST_F(MouseTest, SetMickeyRatioReachesTheDriver) {
    // Two different values, so exchanged axes would show.
    input::SetMickeyRatio(3, 70);
    EXPECT_EQ(MouseDriverInspect().ratio_x, 3);
    EXPECT_EQ(MouseDriverInspect().ratio_y, 70);
    EXPECT_EQ(input::MickeyRatioX(), 3);
    EXPECT_EQ(input::MickeyRatioY(), 70);
}

TEST_F(MouseTest, WaitForInputReturnsAtOnceWhileAButtonIsDownAndConsumesNothing) {
    platform::MouseHostButton(input::kButtonLeft, true);
    // Nothing is fed yet, so only the held button can end these waits, and it must do so each
    // time.
    for (int pass = 0; pass < 3; ++pass) input::WaitForInput();
    EXPECT_TRUE(input::Mouse().left);
    platform::MouseHostButton(input::kButtonLeft, false);

    // The count runs from StartMachine, not from the start of the wait, so earlier polls count
    // towards the 20.
    feed.at_poll = [](uint64_t n) {
        if (n == 20) platform::BiosStoreKeystroke('q', 0x10);
    };
    input::WaitForInput();
    EXPECT_GE(feed.polls, 20u);
    // The key that ended the wait is still in the buffer for the caller to read.
    EXPECT_TRUE(input::KeyPressed());
    EXPECT_EQ(input::ReadKey(), 'q');
}

TEST_F(MouseTest, WaitForReleaseDiscardsKeysTypedBeforeAndDuring) {
    platform::BiosStoreKeystroke('a', 0x1E);
    platform::MouseHostButton(input::kButtonRight, true);
    // The key at poll 10 must not end the wait; only the release at poll 30 does, and by then both
    // keys must be gone.
    feed.at_poll = [](uint64_t n) {
        if (n == 10) platform::BiosStoreKeystroke(0, 0x48);
        if (n == 30) platform::MouseHostButton(input::kButtonRight, false);
    };
    input::WaitForRelease();
    feed.at_poll = nullptr;
    EXPECT_GE(feed.polls, 30u);
    EXPECT_EQ(input::MouseButtons(), 0);
    EXPECT_FALSE(input::KeyPressed());
}

TEST_F(MouseTest, WaitForChangeEndsOnMovementButtonOrKey) {
    feed.at_poll = [](uint64_t n) {
        // One pixel to the right of the centre (319, 239) where startup left the pointer, the
        // smallest movement there is.
        if (n == 15) platform::MouseHostMoveTo(320, 239);
    };
    input::WaitForChange();
    EXPECT_EQ(input::Mouse().x, 320);
    EXPECT_GE(feed.polls, 15u);

    // The first wait has already passed poll 15, so without a fresh count the button would never
    // be pressed and the second wait would not end.
    feed.polls = 0;
    feed.at_poll = [](uint64_t n) {
        if (n == 15) platform::MouseHostButton(input::kButtonMiddle, true);
    };
    input::WaitForChange();
    EXPECT_EQ(input::MouseButtons(), input::kButtonMiddle);
}

}  // namespace
