// The display unit: the VESA adapter in a 256-colour banked mode, the screen
// geometry, the clip rectangle, bank switching and the drawing page.
//
// A pixel (x, y) lies at the linear video-memory offset
//   L = (y + PageOffset) * (ScreenMaxX + 1) + x
// in bank L / 65536 at window offset L % 65536. Scan lines are taken to be
// exactly ScreenMaxX + 1 bytes long, so a row of at most 1024 pixels crosses
// at most one bank boundary.
//
// The raster operations themselves are in Raster.h.
#pragma once

#include <cstdint>

#include "platform/VideoBios.h"

namespace display {

// CurrentBank before the first drawing after a mode set: forces a switch.
inline constexpr uint16_t kNoBank = 0xFFFF;

// Positions a window: the mode's own window routine or WindowCallStub. Both
// take the register values of a 4F05h request (subfunction, window,
// position in granularity units).
using WindowFunctionPtr = platform::WindowRoutine;

// The window routine used when the mode has none: the same request through
// the video BIOS (4F05h), with the caller's arguments unchanged.
void WindowCallStub(uint8_t subfunction, uint8_t window, uint16_t position);

struct DisplayState {
    uint16_t VbeVersion = 0;                                   // 0x0300 = VBE 3.0
    uint16_t ScreenMaxX = 79;                                  // width - 1
    uint16_t ScreenMaxY = 24;                                  // height - 1
    int16_t ClipX1 = 0, ClipY1 = 0, ClipX2 = 79, ClipY2 = 24;  // inclusive
    uint8_t SavedVideoMode = 3;                                // BIOS mode found at start-up
    uint16_t WindowStep = 1;                                   // window positions per 64 KB bank
    uint16_t ReadSegment = 0xA000;
    uint16_t WriteSegment = 0xA000;
    uint16_t ReadWindow = 0;  // 0 = window A, 1 = window B
    uint16_t WriteWindow = 0;
    uint16_t CurrentBank = kNoBank;  // bank the write window shows
    WindowFunctionPtr WindowFunction = WindowCallStub;
    uint16_t PageOffset = 0;         // rows added to every y
    uint8_t SecondPageSelected = 0;  // 0 visible page, 0xFF second page

    // The 64 KB the read and write windows show now, fetched again after
    // every bank switch.
    uint8_t* read_pointer = nullptr;
    uint8_t* write_pointer = nullptr;
};

// The unit's one record, read directly by every other unit.
DisplayState& Display();

// Unit start-up: DetectVbe, the saved BIOS mode, text geometry, defaults of
// the drawing page and of the text state.
void DisplayInit();
// Finds the VBE adapter and stores its version; GraphicsError when missing.
void DetectVbe();
// Sets a graphics mode (0 = back to the saved BIOS mode). Falls back on the
// first usable mode of the adapter's list; ends the program through
// GraphicsError when no mode can be set.
void SetGraphicsMode(uint16_t mode);
// Whether the mode is usable (supported, colour, graphics, windowed, with a
// window, and of the current geometry at 8 bits when it says so). Records
// the mode's window set-up whenever its information could be read.
bool CheckMode(uint16_t mode);
// Shows the fatal text for code 0..3 and ends the program.
[[noreturn]] void GraphicsError(uint8_t code);

void SetWriteBank(uint16_t bank);
void SetReadBank(uint16_t bank);
uint16_t GetWriteBank();
uint16_t GetReadBank();  // asks the adapter

void ResetClip();
void ToggleDrawPage();

}  // namespace display
