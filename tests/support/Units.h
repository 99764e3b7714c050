// The program's units started as the editor starts them, up to the 640 x
// 480 graphics mode, for the tests' helpers and the benchmarks alike, so
// that both start the machine the same way. Header-only: the benchmarks do
// not link the tests' support library.
#pragma once

#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "storage/Xms.h"
#include "toolkit/Toolkit.h"

namespace support {

// Resets the machine with these options, initialises the units the toolkit
// stands on, with extended memory started, and sets the mode. Returns false
// when the machine did not reset.
inline bool StartUnits(const platform::MachineOptions& options) {
    if (!platform::MachineReset(options)) return false;
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    storage::XmsInit();
    storage::XmsStartup();
    toolkit::ToolkitInit();
    display::SetGraphicsMode(0x101);
    return true;
}

// Resets the machine with these options and no host hooks, initialises
// the keyboard, the display and the mouse, and sets the mode: the screen
// and the pointer with nothing of the editor on them. Returns false when
// the machine did not reset.
inline bool StartGraphics(const platform::MachineOptions& options) {
    if (!platform::MachineReset(options)) return false;
    platform::SetHostHooks({});
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    display::SetGraphicsMode(0x101);
    return true;
}

}  // namespace support
