// The animated pointer: its frames in turn on the machine's clock, drawn in
// place without a picture that lacks the pointer, and a host built from the
// shared poll step that sleeps between the changes yet shows each one on
// time.
#include <gtest/gtest.h>

#include <vector>

#include "display/Display.h"
#include "host/Frame.h"
#include "host/PollStep.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoMemory.h"
#include "support/Units.h"

namespace {

constexpr int kWidth = 640;
constexpr int kX = 55, kY = 55;  // the pointer's place; its 16 x 16 image starts there
constexpr uint8_t kBackground = 3;

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartGraphics(platform::MachineOptions{}));
        input::MouseStartup();
        for (int i = 0; i < kWidth * 480; ++i) platform::Vram()[i] = kBackground;
        for (int f = 0; f < 3; ++f) {
            images[f].assign(256, uint8_t(40 + f));
            frames[f] = {images[f].data(), delays[f]};
        }
        shape = {16, 16, 0, 0, images[0].data()};
        input::SetPointerShape(shape);
        platform::MouseHostMoveTo(kX, kY);
        input::PollMouse();
        input::ShowPointer();
    }
    void TearDown() override {
        input::PointerShutdown();
        platform::SetHostHooks({});
    }
    static uint8_t Shown() { return platform::Vram()[kY * kWidth + kX + 5]; }

    int delays[3] = {30, 50, 70};
    std::vector<uint8_t> images[3];
    input::PointerFrame frames[3];
    input::CursorShape shape;
};

// Without a host the clock counts polls: the frames change at the polls
// their delays name, and the alarm always says when the next is due.
TEST_F(AnimationTest, TheFramesComeInTurnAtTheirDelays) {
    input::SetPointerAnimation(frames, 3);
    const uint64_t start = platform::ClockMs();
    EXPECT_EQ(Shown(), 40);
    EXPECT_EQ(platform::MsUntilAlarm(), 30);
    std::vector<std::pair<uint64_t, uint8_t>> changes;
    uint8_t last = Shown();
    while (platform::ClockMs() < start + 300) {
        input::PollMouse();
        if (Shown() != last) {
            last = Shown();
            changes.push_back({platform::ClockMs() - start, last});
        }
        EXPECT_NE(Shown(), kBackground);
    }
    // One poll a pass: each change is seen at the poll that made it due.
    const std::vector<std::pair<uint64_t, uint8_t>> expected = {{30, 41},  {80, 42},  {150, 40},
                                                                {180, 41}, {230, 42}, {300, 40}};
    EXPECT_EQ(changes, expected);

    input::StopPointerAnimation();
    EXPECT_EQ(platform::MsUntilAlarm(), -1);
    const uint8_t kept = Shown();
    for (int i = 0; i < 200; ++i) input::PollMouse();
    EXPECT_EQ(Shown(), kept);
    // The hidden pointer's frames change too, and show at the next show.
    input::SetPointerAnimation(frames, 3);
    input::HidePointer();
    for (int i = 0; i < 40; ++i) input::PollMouse();
    EXPECT_EQ(Shown(), kBackground);
    input::ShowPointer();
    EXPECT_EQ(Shown(), 41);
    // A new shape ends the animation.
    input::SetPointerShape(shape);
    EXPECT_EQ(platform::MsUntilAlarm(), -1);
    for (int i = 0; i < 200; ++i) input::PollMouse();
    EXPECT_EQ(Shown(), 40);
}

TEST_F(AnimationTest, OneFrameIsNoAnimation) {
    input::SetPointerAnimation(frames, 1);
    EXPECT_EQ(platform::MsUntilAlarm(), -1);
    for (int i = 0; i < 100; ++i) input::PollMouse();
    EXPECT_EQ(Shown(), 40);
}

// A host on its own clock that sleeps as the shared poll step allows.
struct SleepingHost {
    host::PollState poll;
    uint64_t now_us = 1000000;
    int polls = 0;
    struct Present {
        uint64_t at_ms;
        uint8_t shown;
    };
    std::vector<Present> presents;
};
SleepingHost* sleeping = nullptr;
uint64_t SleepingClockMs() { return sleeping->now_us / 1000; }

void SleepingPoll(platform::PollKind kind) {
    SleepingHost& h = *sleeping;
    ++h.polls;
    host::PollCheckFrame(h.poll, false);
    if (host::PresentDue(h.poll, h.now_us)) {
        host::FrameTakeDirty();
        h.poll.need_present = false;
        host::NotePresented(h.poll, h.now_us);
        h.presents.push_back({h.now_us / 1000, host::FramePixels()[kY * kWidth + kX + 5]});
    }
    const int sleep_ms = host::PollSleepMs(h.poll, h.now_us, 100);
    h.now_us += sleep_ms > 0 ? uint64_t(sleep_ms) * 1000 : 20;
    host::EndPoll(h.poll, kind);
}

TEST_F(AnimationTest, TheHostSleepsBetweenTheChangesAndShowsEachOnTime) {
    SleepingHost h;
    sleeping = &h;
    host::FrameInit();
    host::FrameCheck();
    host::FrameTakeDirty();
    platform::HostHooks hooks;
    hooks.poll = SleepingPoll;
    hooks.clock_ms = SleepingClockMs;
    platform::SetHostHooks(hooks);
    input::SetPointerAnimation(frames, 3);
    const uint64_t start = platform::ClockMs();
    // The editor's waiting loop for two seconds of the host's clock.
    while (platform::ClockMs() < start + 2000) {
        input::PollMouse();
        (void)input::KeyPressed();
    }
    platform::SetHostHooks({});
    sleeping = nullptr;

    // Every present shows a frame (never the background: no flicker), the
    // frames in turn, each within a refresh period of the time it is due.
    const uint64_t period_ms = 1000000 / platform::CurrentOutput().refresh_millihz + 1;
    uint64_t due = start;
    int expected = 0, changes = 0;
    for (const SleepingHost::Present& present : h.presents) {
        ASSERT_NE(present.shown, kBackground) << "at " << present.at_ms;
        if (present.shown == 40 + expected) continue;
        due += uint64_t(delays[expected]);
        expected = (expected + 1) % 3;
        ++changes;
        ASSERT_EQ(present.shown, 40 + expected) << "at " << present.at_ms;
        EXPECT_GE(present.at_ms, due);
        EXPECT_LE(present.at_ms, due + period_ms) << "change " << changes;
    }
    EXPECT_GE(changes, 38);  // 2,000 ms / 50 ms on average
    // Idle cost: a few dozen polls a change, not the 100,000 of two seconds
    // spent polling.
    EXPECT_LT(h.polls, 60 * changes);
}

}  // namespace
