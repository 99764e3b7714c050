// The mouse driver (int 33h) and its vector.
//   AX=0   reset: AX = FFFFh, BX = buttons; position at the centre of the
//          default ranges 0..639 x 0..199, ratios 8 and 16
//   AX=3   BX = buttons, CX = x, DX = y (driver units)
//   AX=4   CX, DX = position, clamped to the ranges
//   AX=7   CX, DX = horizontal limits, AX=8 vertical limits, either order;
//          the position is clamped into the new range
//   AX=0Fh CX, DX = mickeys per 8 driver units, horizontal and vertical
//          (stored unchanged; 0 moves as 1)
// Motion in driver units is mickeys x 8 / ratio. What does not make a whole
// unit is kept and added to the next motion, so slow movement is not lost.
// Without a driver the int 33h vector is 0000:0000, and the calls behave as
// an absent driver: reset answers 0 and the state is a mouse at rest.
#include "platform/MouseDriver.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Host.h"
#include "platform/RealMemory.h"
#include "platform/VideoBios.h"

namespace platform {
namespace {

// The driver's resident code; its first byte is a jump, not an IRET.
constexpr uint32_t kDriverEntry = FarPointer(0x0C80, 0x0010);

MouseDriverState mouse;

void ClampPosition() {
    mouse.x = std::clamp(mouse.x, mouse.min_x, mouse.max_x);
    mouse.y = std::clamp(mouse.y, mouse.min_y, mouse.max_y);
}

// Adds mickeys to a coordinate with the ratio, keeping the remainder. The
// division truncates toward zero, so the remainder carries the sign of the
// motion and a change of direction first uses it up.
// A ratio of 0 is stored as given but moves as 1, the fastest setting,
// instead of dividing by zero.
void Move(int32_t mickeys, uint16_t ratio, int32_t* rest, int32_t* position) {
    const int32_t divisor = std::max<int32_t>(ratio, 1);
    const int64_t scaled = int64_t(mickeys) * 8 + *rest;
    const int64_t units = scaled / divisor;
    *rest = int32_t(scaled - units * divisor);
    *position = int32_t(std::clamp<int64_t>(*position + units, INT32_MIN / 2, INT32_MAX / 2));
}

void SetRange(uint16_t a, uint16_t b, int32_t* low, int32_t* high) {
    *low = std::min(a, b);
    *high = std::max(a, b);
    ClampPosition();
}

// A screen pixel p of 0 .. size - 1 goes to min + p x (max - min) / (size - 1):
// the range's ends to the screen's edges, and when the range is k times the
// screen's last pixel (the program's motion scaling, k = 8) pixel p to
// exactly k x p, which the program reads back as p. Scaling by the range's
// width over the screen's instead (max + 1 over size) falls short of k x p
// and puts the pointer one pixel left of and above where it was put.
int32_t ScreenToDriver(int pixel, int64_t size, int32_t low, int32_t high) {
    const int64_t p = std::clamp<int64_t>(pixel, 0, size - 1);
    if (size <= 1) return low;
    return int32_t(low + p * (int64_t(high) - low) / (size - 1));
}

}  // namespace

void MouseDriverReset(bool present) {
    mouse = MouseDriverState{};
    mouse.present = present;
    mouse.x = (mouse.min_x + mouse.max_x + 1) / 2;
    mouse.y = (mouse.min_y + mouse.max_y + 1) / 2;
    SetInterruptVector(0x33, present ? kDriverEntry : 0);
    if (present) *RealPointer(kDriverEntry) = 0xEB;
}

uint16_t MouseReset(uint16_t* button_count) {
    ++mouse.calls;
    if (!mouse.present) {
        if (button_count != nullptr) *button_count = 0;
        return 0;
    }
    mouse.min_x = 0;
    mouse.max_x = 639;
    mouse.min_y = 0;
    mouse.max_y = 199;
    mouse.x = 320;
    mouse.y = 100;
    mouse.ratio_x = 8;
    mouse.ratio_y = 16;
    mouse.rest_x = mouse.rest_y = 0;
    if (button_count != nullptr) *button_count = mouse.button_count;
    return 0xFFFF;
}

void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y) {
    HostPoll(PollKind::MouseState);
    ++mouse.calls;
    if (buttons != nullptr) *buttons = mouse.present ? mouse.buttons : 0;
    if (x != nullptr) *x = uint16_t(mouse.x);
    if (y != nullptr) *y = uint16_t(mouse.y);
}

void MouseSetPosition(uint16_t x, uint16_t y) {
    ++mouse.calls;
    if (!mouse.present) return;
    mouse.x = x;
    mouse.y = y;
    ClampPosition();
}

void MouseSetHorizontalRange(uint16_t a, uint16_t b) {
    ++mouse.calls;
    if (mouse.present) SetRange(a, b, &mouse.min_x, &mouse.max_x);
}

void MouseSetVerticalRange(uint16_t a, uint16_t b) {
    ++mouse.calls;
    if (mouse.present) SetRange(a, b, &mouse.min_y, &mouse.max_y);
}

void MouseSetMickeyRatio(uint16_t horizontal, uint16_t vertical) {
    ++mouse.calls;
    if (!mouse.present) return;
    mouse.ratio_x = horizontal;
    mouse.ratio_y = vertical;
}

void MouseHostMotion(int dx_mickeys, int dy_mickeys) {
    if (!mouse.present) return;
    Move(dx_mickeys, mouse.ratio_x, &mouse.rest_x, &mouse.x);
    Move(dy_mickeys, mouse.ratio_y, &mouse.rest_y, &mouse.y);
    ClampPosition();
}

void MouseHostMoveTo(int screen_x, int screen_y) {
    if (!mouse.present) return;
    const VideoOutput out = CurrentOutput();
    const int64_t width = out.text ? 640 : std::max<int>(out.width, 1);
    const int64_t height = out.text ? 400 : std::max<int>(out.height, 1);
    mouse.x = ScreenToDriver(screen_x, width, mouse.min_x, mouse.max_x);
    mouse.y = ScreenToDriver(screen_y, height, mouse.min_y, mouse.max_y);
    mouse.rest_x = mouse.rest_y = 0;
    ClampPosition();
}

void MouseHostButton(uint16_t button_bit, bool down) {
    if (!mouse.present) return;
    if (down) {
        mouse.buttons |= button_bit;
    } else {
        mouse.buttons &= uint16_t(~button_bit);
    }
    mouse.buttons &= 0x07;
}

const MouseDriverState& MouseDriverInspect() { return mouse; }

}  // namespace platform
