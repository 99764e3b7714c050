// The toolkit's start-up and shutdown, and the shared resources every
// window, control and dialog relies on: the default font, the standard
// mouse pointer and the table of interface texts (toolkit/TextTable.h).
#pragma once

#include "display/Font.h"
#include "input/Pointer.h"

namespace toolkit {

// The font of every dialog's buttons, loaded from "vtdflt.fnt".
display::BitmapFont& DefaultFont();
// The system's normal mouse pointer, loaded from "stdsipka.kur".
input::CursorShape& StandardPointer();

// Marks the font and the standard pointer as holding no data, clears
// DialogCancelled and empties the text table. Runs once, before any other
// toolkit operation.
void ToolkitInit();
// What ToolkitStartup loads: the editor takes everything; a test or a
// benchmark leaves out what it does not need, by name:
// ToolkitStartup({.pointer = false}).
struct ToolkitLoads {
    bool font = true;
    bool pointer = true;
    bool texts = true;
};
// Loads, each only when asked: the default font, the standard pointer (made
// the current pointer shape, still hidden), the text table. A resource that
// fails to load is simply missing; the start-up goes on.
void ToolkitStartup(const ToolkitLoads& loads);
// Releases the text table, the font and the pointer, in that order.
void ToolkitShutdown();

}  // namespace toolkit
