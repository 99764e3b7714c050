#include "host/PollStep.h"

#include "host/Frame.h"
#include "host/Script.h"
#include "platform/KeyboardBios.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace host {
namespace {

bool ReactionPending(const PollState& poll) {
    return poll.unread_mouse_input && poll.polls_since_mouse_input < kQuietPolls;
}

uint64_t PresentPeriodUs() {
    const uint32_t millihz = platform::CurrentOutput().refresh_millihz;
    return millihz > 0 ? 1000000000ull / millihz : 16667;
}

// The least time between two presents: half a refresh period. Input that
// arrives just after a present waits for the next, and the program's
// reaction and the display server add to that wait; with half a period the
// wait stays well inside one period, and a pointing device that reports
// twice per refresh still gets a frame for every motion. A faster stream is
// shown at most twice per refresh, never once per report.
uint64_t PresentGapUs() { return PresentPeriodUs() / 2; }

}  // namespace

bool ConsoleOverGraphics(platform::PollKind kind) {
    const platform::VideoOutput out = platform::CurrentOutput();
    return kind == platform::PollKind::RawKey && !out.text &&
           platform::TextScreenGeneration() != out.text_generation_at_mode_set;
}

bool PollCheckFrame(PollState& poll, bool console) {
    FrameShowConsole(console);
    const bool changed = FrameCheck();
    poll.quiet_polls = changed ? 0 : poll.quiet_polls + 1;
    if (changed) poll.need_present = true;
    return changed;
}

bool ButtonUnread(const PollState& poll) {
    return poll.unread_button && poll.polls_since_mouse_input < kQuietPolls;
}

void NoteMouseInput(PollState& poll) {
    poll.unread_mouse_input = true;
    poll.polls_since_mouse_input = 0;
    poll.polls_since_input = 0;
}

void NoteInputTaken(PollState& poll) { poll.polls_since_input = 0; }

void DeliverButton(PollState& poll, uint16_t bit, bool down) {
    platform::MouseHostButton(bit, down);
    NoteMouseInput(poll);
    poll.unread_button = true;
}

void ReleaseAll(uint16_t* buttons) {
    for (uint16_t bit = 1; bit <= 4; bit <<= 1) {
        if (*buttons & bit) platform::MouseHostButton(bit, false);
    }
    *buttons = 0;
    platform::KeyboardHostSetShift(0);
}

bool PresentDue(const PollState& poll, uint64_t now_us) {
    return poll.need_present && !ReactionPending(poll) && !platform::PointerDrawing() &&
           now_us >= poll.next_present_us;
}

void NotePresented(PollState& poll, uint64_t now_us) {
    poll.next_present_us = now_us + PresentGapUs();
}

int PollSleepMs(const PollState& poll, uint64_t now_us, int idle_ms) {
    if (poll.quiet_polls < kQuietPolls || poll.polls_since_input < kQuietPolls) return 0;
    if (ReactionPending(poll) || platform::VramDamaged()) return 0;
    // The program's own next change (an animation frame) ends the sleep.
    const int64_t alarm_ms = platform::MsUntilAlarm();
    if (alarm_ms >= 0 && alarm_ms < idle_ms) idle_ms = int(alarm_ms);
    if (!poll.need_present) return idle_ms;
    // Rounded down: waking a little early costs a few polls, late a frame.
    const int present_ms =
        now_us >= poll.next_present_us ? 0 : int((poll.next_present_us - now_us) / 1000);
    return present_ms < idle_ms ? present_ms : idle_ms;
}

void EndPoll(PollState& poll, platform::PollKind kind) {
    if (poll.polls_since_input < (1 << 30)) ++poll.polls_since_input;
    if (kind == platform::PollKind::MouseState) {
        poll.unread_mouse_input = false;
        poll.unread_button = false;
    } else if (poll.unread_mouse_input) {
        ++poll.polls_since_mouse_input;
    }
}

}  // namespace host
