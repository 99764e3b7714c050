// What the parts of the web host share: its state record (WebHost.cpp) and
// the functions of the page's script (web/library.js). Only host/Web*.cpp
// include this.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/Frame.h"
#include "host/Keys.h"
#include "host/PollStep.h"
#include "host/WebHost.h"

namespace host::web {

// One input event of the page, queued by the browser's handlers and taken
// at a poll, so that a press and its release are never taken in one poll.
enum class EventKind : uint8_t { MoveTo, Motion, Button, Keystroke, Shift, Release };
struct Event {
    EventKind kind = EventKind::MoveTo;
    int x = 0, y = 0;   // MoveTo: pixel; Motion: mickeys
    uint16_t bits = 0;  // Button: button bit; Shift: the shift flags
    bool down = false;  // Button
    KeyStroke stroke;   // Keystroke
};

struct WebState {
    WebOptions options;
    ScriptPlayer player;
    FinalScreenshot screenshot;  // a scripted run's
    bool failed = false;

    std::deque<Event> events;
    bool captured = false;          // Pointer Lock taken
    uint8_t swallowed_buttons = 0;  // the capturing click, kept from the program
    uint16_t program_buttons = 0;   // buttons the program sees down
    bool left_shift = false, right_shift = false;
    PollState poll;  // the poll rule's state (PollStep.h); its clock is NowUs

    uint32_t palette[256] = {};    // R, G, B, A in memory order
    std::vector<uint32_t> pixels;  // the canvas's picture
    int width = 0, height = 0;
    double last_yield_ms = 0;
    bool ended = false;
    WebStats counters;
};
extern WebState state;

}  // namespace host::web

// The page's side (web/library.js).
extern "C" {
// Returns to the browser: at once (timeout 0) or after timeout_ms, earlier
// when an input event arrives.
void zuvrol_web_wait(int timeout_ms);
// Ends a wait early (called by the input handlers).
void zuvrol_web_wake(void);
// convert_ms: how long the conversion of the rows took (for the page's
// frame-time figures).
void zuvrol_web_present(const uint32_t* pixels, int width, int height, int first_row, int last_row,
                        double convert_ms);
void zuvrol_web_shot(const char* name, int width, int height, const uint8_t* indices,
                     const uint8_t* palette);
void zuvrol_web_files_changed(void);
void zuvrol_web_ended(int code);
void zuvrol_web_captured(int captured);
// The page's next import request, or 0: meta receives the kind (0 a file,
// 1 the RGBA pixels of a PNG), the upload's path, the .KUR's path and the
// pixels (malloc'd, for the caller to free), width, height and hot spot.
int zuvrol_web_next_request(int32_t* meta);
// The request's outcome: null when done, else the reason.
void zuvrol_web_request_done(const char* reason);
}
