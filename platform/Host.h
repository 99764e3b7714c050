// The seam between the emulated machine and whoever shows it (the SDL window,
// the headless script player, or a test).
//
// The program never calls the host: the platform services call HostPoll at
// every poll (a mouse state read, a key status check, each wait of a raw key
// read). There the host delivers new input into the machine (MouseDriver.h and
// KeyboardBios.h have the host-side calls) and presents the frame when video
// memory or the DAC changed. With no host installed a poll does nothing.
#pragma once

#include <cstdint>

namespace platform {

enum class PollKind : uint8_t {
    MouseState,  // int 33h function 3
    KeyStatus,   // DOS input status (0Bh)
    RawKey,      // DOS raw input (07h) waiting for a key
};

struct HostHooks {
    // Called at every poll.
    void (*poll)(PollKind kind) = nullptr;
    // Called once when the program ends (exit chain already run), before the
    // process exits with the code: the headless host writes its screenshot.
    void (*at_exit)(int code) = nullptr;
    // Called after the program changed its files: a file it wrote was
    // closed, or a file or directory was deleted, renamed or made. The web
    // host copies its storage to the browser's database then.
    void (*files_changed)() = nullptr;
    // The host's real time in milliseconds, for ClockMs; null: the clock
    // counts polls.
    uint64_t (*clock_ms)() = nullptr;
};

void SetHostHooks(const HostHooks& hooks);
const HostHooks& GetHostHooks();

// Every service that counts as a poll calls this. It also acts on a pending
// termination request (SIGINT, SIGTERM, window closed): the program then ends
// through its exit chain with exit code 0.
void HostPoll(PollKind kind);

// Noted by a signal handler or the host's window-close event; acted on at the
// next poll. Safe to call from a signal handler.
void RequestTermination();
bool TerminationRequested();

// The file services call this after every change they made (see
// HostHooks::files_changed).
void HostFilesChanged();

// Counts every HostPoll since start (for hosts and tests).
uint64_t PollCount();

// The machine's clock in milliseconds, for what the program times itself
// (the frames of an animation). A host with a person in front of it runs
// it at real time (HostHooks::clock_ms); otherwise (the headless player,
// the tests) it advances one millisecond at every poll, so a scripted run
// shows the same frames at the same polls on a machine of any speed.
uint64_t ClockMs();
// The program's next timed change, at ClockMs() == at_ms: a host that
// sleeps while the program waits wakes by then. One alarm; a new one
// replaces it.
void SetClockAlarm(uint64_t at_ms);
void ClearClockAlarm();
// Milliseconds from now until the alarm, 0 once it is due, -1 with none.
int64_t MsUntilAlarm();

}  // namespace platform
