// The mouse driver behind int 33h, the functions the program uses:
//   0    reset: FFFFh and the button count when present
//   3    state: buttons (bit 0 left, 1 right, 2 middle), x, y
//   4    set position (clamped to the ranges)
//   7/8  horizontal / vertical range (limits in either order)
//   0Fh  mickeys per 8 pixels, horizontal and vertical (default 8 and 16)
// Motion: pixels = mickeys x 8 / ratio, remainders kept between motions.
// The driver's position is in driver units; the host's absolute moves are
// in screen pixels and are scaled to the driver's range.
#pragma once

#include <cstdint>

namespace platform {

// The driver's entry is found through the interrupt vector table
// (GetInterruptVector and ReadRealByte in RealMemory.h).

uint16_t MouseReset(uint16_t* button_count);                       // function 0
void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y);   // 3, a poll
void MouseSetPosition(uint16_t x, uint16_t y);                     // 4
void MouseSetHorizontalRange(uint16_t a, uint16_t b);              // 7
void MouseSetVerticalRange(uint16_t a, uint16_t b);                // 8
void MouseSetMickeyRatio(uint16_t horizontal, uint16_t vertical);  // 0Fh

// Power-on state: the driver installed (int 33h vector set, a 3-button
// mouse) or absent, position and ranges as after a reset, no button down.
// Call after RealMemoryReset, which clears the vector table.
void MouseDriverReset(bool present);

// Host side. Motion is in mickeys; an absolute move is in screen pixels of
// the current mode (text mode counts as 640 x 400) and is scaled to the
// driver's range, its ends at the screen's edges: driver x = min_x + x *
// (max_x - min_x) / (width - 1), x clamped to the screen. A range k times
// the screen's (motion scaling) thus gets exactly k times the pixel.
void MouseHostMotion(int dx_mickeys, int dy_mickeys);
void MouseHostMoveTo(int screen_x, int screen_y);
void MouseHostButton(uint16_t button_bit, bool down);
struct MouseDriverState {
    int32_t x = 0, y = 0;  // driver units
    int32_t min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    uint16_t ratio_x = 8, ratio_y = 16;
    int32_t rest_x = 0, rest_y = 0;  // remainders of mickeys x 8 / ratio
    uint16_t buttons = 0;
    uint64_t calls = 0;  // every int 33h call
    bool present = true;
    uint16_t button_count = 3;
};
const MouseDriverState& MouseDriverInspect();

}  // namespace platform
