// The mouse unit: the polled pointer position and buttons, the start-up
// check of the driver, the waiting loops every dialog and the editor's main
// loop are built on, and the mouse settings (speed, motion scaling, button
// exchange). Nothing runs at interrupt time: position and buttons change
// only when ReadMouseState runs.
#pragma once

#include <cstdint>

namespace input {

// The last polled state, in screen pixels.
struct MouseState {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t buttons = 0;  // after the optional exchange: bit 0 left, 1 right, 2 middle
    bool left = false;     // bit 0 of buttons
    bool right = false;    // bit 1 of buttons
};
inline constexpr uint16_t kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4;

// The unit's one state record, read directly by the other units.
MouseState& Mouse();

// The settings, kept here and made persistent by the settings file code.
// Change MotionScaling through SetMotionScaling and the ratios through
// SetMickeyRatio, so the driver follows; SwapButtons acts on the next read.
bool& MotionScaling();     // the driver works in coordinates 8 times finer
bool& SwapButtons();       // left and right exchanged
uint16_t& MickeyRatioX();  // the last ratios given to the driver (mickeys per 8 pixels)
uint16_t& MickeyRatioY();

// Unit initialisation: the settings' initial values, no pointer shape, the
// pointer hidden, and no driver known yet.
void MouseInit();
// Checks the driver (the fatal error screen asks whether to go on without
// one), then the mickey ratio, the full-screen range and the centre.
// Without a working driver the mouse stays at rest: no buttons, the
// position unchanged, no driver calls.
void MouseStartup();

void ReadMouseState();
// ReadMouseState, and moves the shown pointer when the position changed;
// an animated pointer shows its next frame when it is due (Pointer.h).
void PollMouse();
// Polls until a button is down or a key is waiting; consumes nothing.
void WaitForInput();
// Polls until no button is down, then discards every waiting key.
void WaitForRelease();
// Polls until the position changes, a button is down or a key is waiting.
void WaitForChange();
uint16_t MouseButtons();
// On the last polled position, inclusive, without reading the driver.
bool PointerInBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetMousePos(int16_t x, int16_t y);
void SetMickeyRatio(uint16_t x, uint16_t y);
void GetMickeyRatio(uint16_t& x, uint16_t& y);
// Stores the flag and re-centres the pointer in the full-screen range.
void SetMotionScaling(bool on);

}  // namespace input
