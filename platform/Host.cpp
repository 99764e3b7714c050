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

}  // namespace platform
