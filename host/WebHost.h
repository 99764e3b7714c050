// The web host: the machine in a page, compiled to WebAssembly. The program
// runs unchanged in its one flow of control; at every poll the host takes
// the page's input events, draws the frame into the page's canvas when
// video memory or the DAC changed (the same conversion as the window), and
// yields to the browser (ASYNCIFY), sleeping until the next event or frame
// while the program waits, so an idle page uses next to no CPU.
//
// Mouse: absolute by default (the driver follows the page's pointer over
// the canvas); with the capture option a click takes Pointer Lock, motion
// reaches the driver as mickeys so the program's speed settings act, and the
// browser's Esc releases it. Keyboard: DOM key events become BIOS keystrokes
// through the same key table as the window (Keys.h); characters come from
// the event's key, so every keyboard layout types what it shows.
//
// A script in the headless format (Script.h) may be given by the page; the
// host then plays it exactly as the headless host does, poll for poll, and
// hands every screenshot to the page as palette indices and the DAC instead
// of a PNG file (WebIndexedPng.cpp), so tests compare the page with a native run.
#pragma once

#include <cstdint>

#include "host/Options.h"
#include "host/Script.h"
#include "platform/Host.h"

namespace host {

struct WebOptions {
    MouseMode mouse = MouseMode::Absolute;
    bool scripted = false;
    Script script;
    std::string screenshot;  // the name the final screenshot is reported under
};

// Installs the hooks and the page's event handlers.
void WebStart(WebOptions options);
void WebPoll(platform::PollKind kind);
void WebAtExit(int code);
// After the program closed a file it wrote, or deleted, renamed or made
// something: the page copies its storage to the browser's database.
void WebFilesChanged();

struct WebStats {
    uint64_t presents = 0;
    uint64_t rows_converted = 0;
    uint64_t waits = 0;   // sleeps until an event or a frame
    uint64_t yields = 0;  // returns to the browser without sleeping
};
WebStats WebInspect();

}  // namespace host

extern "C" {
// The page's "capture the mouse" switch: 1 takes Pointer Lock at a click
// (relative motion), 0 follows the page's pointer.
void zuvrol_web_set_capture(int capture);
}
