// The mouse unit over the int 33h driver.
//
// Driver functions used, and what is relied on:
//   0    reset: FFFFh when a driver and a mouse are present
//   3    state: buttons (bit 0 left, 1 right, 2 middle), x, y in driver units
//   4    position: the next state read returns it
//   7/8  horizontal / vertical range
//   0Fh  mickeys per 8 pixels, horizontal and vertical
// The presence check reads the int 33h vector through DOS (35h): a null
// vector, or one whose first byte is a bare IRET (CFh), means no driver.
//
// With MotionScaling the driver works in a space eight times finer than the
// screen, so every position and range given to it is multiplied by 8 and
// every position read is divided by 8: slow movement is not lost.
#include "input/Mouse.h"

#include "common/FatalError.h"
#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/MouseDriver.h"
#include "platform/RealMemory.h"

namespace input {
namespace {

using platform::operator""_cp852;

constexpr uint8_t kIret = 0xCF;
constexpr uint16_t kResetPresent = 0xFFFF;

struct MouseUnit {
    MouseState mouse;
    bool motion_scaling = false;
    bool swap_buttons = false;
    uint16_t mickey_ratio_x = 8;
    uint16_t mickey_ratio_y = 16;
    // True once MouseStartup found a working driver. Until then, and for
    // good after the user chose to go on without one, no driver call is
    // made and the mouse is at rest.
    bool driver_ready = false;
};
MouseUnit state;

uint16_t ToDriver(int16_t v) {
    return state.motion_scaling ? uint16_t(uint16_t(v) << 3) : uint16_t(v);
}

bool DriverPresent() {
    const uint32_t vector = platform::GetInterruptVector(0x33);
    if (vector == 0) return false;
    if (platform::ReadRealByte(vector) == kIret) return false;
    uint16_t button_count = 0;
    return platform::MouseReset(&button_count) == kResetPresent;
}

}  // namespace

MouseState& Mouse() { return state.mouse; }
bool& MotionScaling() { return state.motion_scaling; }
bool& SwapButtons() { return state.swap_buttons; }
uint16_t& MickeyRatioX() { return state.mickey_ratio_x; }
uint16_t& MickeyRatioY() { return state.mickey_ratio_y; }

void MouseInit() {
    state = MouseUnit{};
    PointerInit();
}

void MouseStartup() {
    if (!DriverPresent()) {
        common::FatalError("Bud nemate mys nebo vam nefunguje nebo k ni nemate ovladac."_cp852,
                           common::kFatalAsk);
        return;
    }
    state.driver_ready = true;
    if (state.motion_scaling) {
        SetMickeyRatio(2, 2);
    } else {
        SetMickeyRatio(9, 9);
    }
    const display::DisplayState& screen = display::Display();
    SetMouseRange(0, 0, int16_t(screen.ScreenMaxX), int16_t(screen.ScreenMaxY));
    SetMousePos(int16_t(screen.ScreenMaxX / 2), int16_t(screen.ScreenMaxY / 2));
    ReadMouseState();
}

void ReadMouseState() {
    MouseState& s = state.mouse;
    if (!state.driver_ready) {
        s.buttons = 0;
        s.left = s.right = false;
        return;
    }
    uint16_t b = 0, x = 0, y = 0;
    platform::MouseGetState(&b, &x, &y);
    if (state.motion_scaling) {
        x = uint16_t(x >> 3);
        y = uint16_t(y >> 3);
    }
    if (state.swap_buttons) {
        // Bit 1 of either byte counts as the right button, as some drivers
        // report it in the high byte; every bit but the three is dropped.
        const uint16_t r = ((b & 2) != 0 || ((b >> 8) & 2) != 0) ? 1 : 0;
        b = uint16_t((b & 4) | ((b & 1) << 1) | r);
    }
    s.x = int16_t(x);
    s.y = int16_t(y);
    s.buttons = b;
    s.left = (b & 1) != 0;
    s.right = (b & 2) != 0;
}

void PollMouse() {
    ReadMouseState();
    const MouseState& s = state.mouse;
    if (PointerShown() && !PointerDrawnAt(s.x, s.y)) MovePointer(s.x, s.y);
    AnimatePointer();
}

void WaitForInput() {
    do {
        PollMouse();
    } while (state.mouse.buttons == 0 && !KeyPressed());
}

void WaitForRelease() {
    do {
        PollMouse();
    } while (state.mouse.buttons != 0);
    FlushKeys();
}

void WaitForChange() {
    PollMouse();
    const int16_t x = state.mouse.x, y = state.mouse.y;
    do {
        PollMouse();
    } while (state.mouse.x == x && state.mouse.y == y && state.mouse.buttons == 0 && !KeyPressed());
}

uint16_t MouseButtons() { return state.mouse.buttons; }

bool PointerInBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const MouseState& s = state.mouse;
    return x1 <= s.x && s.x <= x2 && y1 <= s.y && s.y <= y2;
}

void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const bool shown = PointerShown();
    if (shown) HidePointer();
    if (state.driver_ready) {
        platform::MouseSetHorizontalRange(ToDriver(x1), ToDriver(x2));
        platform::MouseSetVerticalRange(ToDriver(y1), ToDriver(y2));
    }
    if (shown) ShowPointer();
}

void SetMousePos(int16_t x, int16_t y) {
    const bool shown = PointerShown();
    if (shown) HidePointer();
    state.mouse.x = x;
    state.mouse.y = y;
    if (state.driver_ready) platform::MouseSetPosition(ToDriver(x), ToDriver(y));
    if (shown) ShowPointer();
}

void SetMickeyRatio(uint16_t x, uint16_t y) {
    state.mickey_ratio_x = x;
    state.mickey_ratio_y = y;
    if (state.driver_ready) platform::MouseSetMickeyRatio(x, y);
}

void GetMickeyRatio(uint16_t& x, uint16_t& y) {
    x = state.mickey_ratio_x;
    y = state.mickey_ratio_y;
}

void SetMotionScaling(bool on) {
    state.motion_scaling = on;
    const display::DisplayState& screen = display::Display();
    SetMouseRange(0, 0, int16_t(screen.ScreenMaxX), int16_t(screen.ScreenMaxY));
    SetMousePos(int16_t(screen.ScreenMaxX / 2), int16_t(screen.ScreenMaxY / 2));
}

}  // namespace input
