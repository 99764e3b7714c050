// The hosts' wait rule (host/PollStep.h), driven poll by poll with a clock
// the test keeps: a host that sleeps only once the program waits with
// nothing pending presents every change within one refresh period of the
// input that caused it, whichever poll the input arrives at (a mouse read,
// a key check, the mouse read inside the pointer's show), and an idle or
// held-still program still sleeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "host/Frame.h"
#include "host/PollStep.h"
#include "host/Script.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace {

constexpr int kIdleMs = 100;
constexpr uint64_t kPollCostUs = 20;  // what one poll costs on the test's clock

// A host built from the shared step, as the window's poll is, with a clock
// that moves by what each poll costs or sleeps.
struct TestHost {
    host::PollState poll;
    uint64_t now_us = 1000000;
    int polls = 0;
    int deliver_at = -1;  // the poll at which the motion arrives
    int to_x = 0, to_y = 0;
    uint64_t delivered_us = 0;
    uint64_t shown_us = 0;      // the first present after the motion
    int idle_sleeps_after = 0;  // idle sleeps between the motion and its present
    int sleeps = 0;
};
TestHost* current = nullptr;

void TestPoll(platform::PollKind kind) {
    TestHost& h = *current;
    host::PollCheckFrame(h.poll, host::ConsoleOverGraphics(kind));
    if (host::PresentDue(h.poll, h.now_us)) {
        host::FrameTakeDirty();
        h.poll.need_present = false;
        host::NotePresented(h.poll, h.now_us);
        if (h.delivered_us != 0 && h.shown_us == 0) h.shown_us = h.now_us;
    }
    bool got = false;
    if (h.polls == h.deliver_at) {
        platform::MouseHostMoveTo(h.to_x, h.to_y);
        host::NoteMouseInput(h.poll);
        host::NoteInputTaken(h.poll);
        h.delivered_us = h.now_us;
        got = true;
    }
    const int sleep_ms = got ? 0 : host::PollSleepMs(h.poll, h.now_us, kIdleMs);
    if (sleep_ms > 0) ++h.sleeps;
    if (sleep_ms == kIdleMs && h.delivered_us != 0 && h.shown_us == 0) ++h.idle_sleeps_after;
    h.now_us += sleep_ms > 0 ? uint64_t(sleep_ms) * 1000 : kPollCostUs;
    host::EndPoll(h.poll, kind);
    ++h.polls;
}

class PollRule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        platform::SetHostHooks({});
        input::KeyboardInit();
        display::DisplayInit();
        input::MouseInit();
        display::SetGraphicsMode(0x101);
        input::MouseStartup();
        shape = {16, 16, 0, 0, static_cast<uint8_t*>(platform::HeapAlloc(256))};
        for (int i = 0; i < 256; ++i) shape.image[i] = 16;
        input::SetPointerShape(shape);
        platform::MouseHostMoveTo(55, 55);
        input::PollMouse();
        input::ShowPointer();
        display::FillBoxRaw(51, 51, 59, 59, 15);
        host::FrameInit();
        host::FrameCheck();
        host::FrameTakeDirty();
        current = &test_host;
        platform::SetHostHooks({TestPoll, nullptr});
    }
    void TearDown() override {
        platform::SetHostHooks({});
        current = nullptr;
    }
    static uint64_t PeriodUs() { return 1000000000ull / platform::CurrentOutput().refresh_millihz; }
    // The picture of the last present holds the pointer's left edge at (x, y).
    static bool ShownAt(int x, int y) {
        const uint8_t* pixels = host::FramePixels();
        for (int k = 0; k < 16; ++k) {
            if (pixels[size_t(y + k) * 640 + size_t(x)] != 16) return false;
        }
        return true;
    }
    input::CursorShape shape;
    TestHost test_host;
};

// The programs' loops: the editor waiting for input (a mouse read and a key
// check a pass), and a loop that repaints a cell under its pointer at every
// pass, whose only poll is the mouse read inside the pointer's show.
struct LoopCase {
    const char* name;
    std::function<void()> pass;
    int polls_a_pass;
};
const LoopCase kLoops[] = {
    {"waiting for input",
     [] {
         input::PollMouse();
         (void)input::KeyPressed();
     },
     2},
    {"repainting under the pointer",
     [] {
         input::HidePointer();
         display::FillBoxRaw(51, 51, 59, 59, 15);
         input::ShowPointer();
         input::PollMouse();
     },
     2},
};

TEST_F(PollRule, AMotionIsPresentedWithinOnePeriodAtWhicheverPollItArrives) {
    for (const LoopCase& loop : kLoops) {
        // Long idle first, so the host sleeps in its longest wait, then the
        // motion at each poll of a pass.
        for (int offset = 0; offset < loop.polls_a_pass; ++offset) {
            SCOPED_TRACE(std::string(loop.name) + ", poll " + std::to_string(offset));
            test_host = TestHost{};
            test_host.deliver_at = 40 * loop.polls_a_pass + offset;
            test_host.to_x = 120 + 10 * offset;
            test_host.to_y = 90;
            for (int pass = 0; pass < 80; ++pass) loop.pass();
            ASSERT_NE(test_host.delivered_us, 0u);
            ASSERT_NE(test_host.shown_us, 0u) << "the motion was never presented";
            EXPECT_EQ(test_host.idle_sleeps_after, 0) << "slept while the motion waited";
            EXPECT_LE(test_host.shown_us - test_host.delivered_us, PeriodUs());
            EXPECT_TRUE(ShownAt(test_host.to_x, test_host.to_y));
            EXPECT_GT(test_host.sleeps, 0) << "the idle program never slept";
        }
    }
}

TEST_F(PollRule, AHeldStillProgramSleepsOnceItWaits) {
    for (const LoopCase& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        test_host = TestHost{};
        platform::MouseHostButton(1, true);
        for (int pass = 0; pass < 40; ++pass) loop.pass();
        platform::MouseHostButton(1, false);
        // Nothing changed: the host sleeps in its longest wait once it has
        // seen the quiet polls a script waits for.
        EXPECT_GE(test_host.sleeps, 40 * loop.polls_a_pass - host::kQuietPolls - 2);
    }
}

TEST_F(PollRule, NoSleepWhileAChangeIsPending) {
    host::PollState poll;
    poll.quiet_polls = host::kQuietPolls;
    poll.need_present = false;
    const uint64_t now = 5000000;
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), kIdleMs);

    // Announced writes not yet taken.
    platform::NoteVramWrite(0, 640);
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), 0);
    platform::TakeVramDamage();

    // Mouse input the program has yet to read and draw.
    host::NoteMouseInput(poll);
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), 0);
    host::EndPoll(poll, platform::PollKind::MouseState);
    // Any input: the program gets as many polls to answer as a script waits.
    for (int i = 1; i < host::kQuietPolls; ++i) {
        EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), 0) << "poll " << i;
        host::EndPoll(poll, platform::PollKind::KeyStatus);
    }
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), kIdleMs);

    // A frame to present: only until it is due, rounded down.
    poll.need_present = true;
    poll.next_present_us = now + 7900;
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), 7);
    EXPECT_FALSE(host::PresentDue(poll, now + 7899));
    EXPECT_TRUE(host::PresentDue(poll, now + 7900));
    poll.next_present_us = now;
    EXPECT_EQ(host::PollSleepMs(poll, now, kIdleMs), 0);
    // Nor while the program draws its pointer, however due it is.
    platform::PointerDrawBegin();
    EXPECT_FALSE(host::PresentDue(poll, now + PeriodUs()));
    platform::PointerDrawEnd(false, {});
}

// Input that arrives just after a present is shown by the next, which comes
// soon enough that the program's reaction still fits in one period, and a
// pointer reporting twice per refresh gets a frame for each motion; a faster
// stream is still merged, not presented report by report.
TEST_F(PollRule, ThePresentAfterTheNextIsDueWithinHalfAPeriod) {
    const uint64_t period = PeriodUs();
    host::PollState poll;
    host::NotePresented(poll, 1000000);
    EXPECT_LE(poll.next_present_us, 1000000 + period / 2);
    EXPECT_GT(poll.next_present_us, 1000000 + period / 4);
}

}  // namespace
