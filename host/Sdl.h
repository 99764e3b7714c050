// The SDL host: the machine in a resizable window, scaled by whole numbers,
// centred and letterboxed. It presents only when the picture or the colours
// changed, converts and sends only the changed rows (through the window's
// own surface, no renderer), paces presentation at the mode's refresh rate,
// and sleeps in the event wait while the program polls with nothing new, so
// an idle editor uses next to no CPU.
//
// Mouse: in the default relative mode a click into the window captures the
// mouse (motion reaches the driver as mickeys, the host pointer is hidden),
// Ctrl+F10 or losing the focus releases it; in absolute mode the driver
// follows the host pointer. F11 toggles full screen. Host keys never reach
// the program. Closing the window ends the program through its exit chain.
//
// ZUVROL_SDL_EVENTS=FILE makes the host read a script in the headless format
// and push its lines as real SDL events into its own queue, paced like the
// headless player, so tests drive the real event path. ZUVROL_HOST_STATS=1
// prints the presentation counters at exit.
#pragma once

#include <cstdint>
#include <string>

#include "host/Options.h"
#include "platform/Host.h"

namespace host {

// Opens the window and installs the hooks. Returns 0, or the exit code
// with *message set: 1 when no window can be opened, 2 for a bad event
// script.
int SdlStart(const HostOptions& options, std::string* message);
void SdlPoll(platform::PollKind kind);
void SdlAtExit(int code);

struct SdlStats {
    uint64_t presents = 0;
    uint64_t compares = 0;  // polls whose frame check compared rows
    uint64_t uploads = 0;   // presents that converted rows
    uint64_t rows_uploaded = 0;
    uint64_t waits = 0;  // sleeps in the event wait
};
SdlStats SdlInspect();

}  // namespace host
