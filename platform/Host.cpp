// The host seam: the hooks a host installs, the poll counter, and the
// termination request that a signal handler or a closed window leaves for
// the next poll. The request is a volatile sig_atomic_t, the only kind of
// object a signal handler may write.
#include "platform/Host.h"

#include <csignal>

#include "platform/Dos.h"

namespace platform {
namespace {

struct HostState {
    HostHooks hooks;
    uint64_t polls = 0;
    bool polling = false;  // a hook that polls again is not re-entered
    bool alarm_set = false;
    uint64_t alarm_ms = 0;
};
HostState host;
volatile std::sig_atomic_t termination_requested = 0;

}  // namespace

void SetHostHooks(const HostHooks& hooks) { host.hooks = hooks; }
const HostHooks& GetHostHooks() { return host.hooks; }

void HostPoll(PollKind kind) {
    ++host.polls;
    if (termination_requested != 0) {
        // Cleared first, so an exit routine that polls again goes on
        // normally instead of starting the ending a second time.
        termination_requested = 0;
        DosTerminate(0);
    }
    if (host.hooks.poll == nullptr || host.polling) return;
    host.polling = true;
    host.hooks.poll(kind);
    host.polling = false;
    if (termination_requested != 0) {
        termination_requested = 0;
        DosTerminate(0);
    }
}

void RequestTermination() { termination_requested = 1; }
bool TerminationRequested() { return termination_requested != 0; }

void HostFilesChanged() {
    if (host.hooks.files_changed != nullptr) host.hooks.files_changed();
}

uint64_t PollCount() { return host.polls; }

uint64_t ClockMs() { return host.hooks.clock_ms != nullptr ? host.hooks.clock_ms() : host.polls; }

void SetClockAlarm(uint64_t at_ms) {
    host.alarm_set = true;
    host.alarm_ms = at_ms;
}

void ClearClockAlarm() { host.alarm_set = false; }

int64_t MsUntilAlarm() {
    if (!host.alarm_set) return -1;
    const uint64_t now = ClockMs();
    return now >= host.alarm_ms ? 0 : int64_t(host.alarm_ms - now);
}

}  // namespace platform
