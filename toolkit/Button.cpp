// Push buttons.
#include "toolkit/Button.h"

#include <algorithm>

#include "display/Display.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "toolkit/Hint.h"

namespace toolkit {
namespace {

constexpr uint8_t kButtonLight = 15, kButtonDark = 8, kButtonFill = 7, kLabelColour = 16;

int16_t Coordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
int16_t Right(const Button& b) { return Coordinate(int32_t(b.x) + b.width); }
int16_t Bottom(const Button& b) { return Coordinate(int32_t(b.y) + b.height); }

// The outline alone: light on top and left for the raised look, swapped
// for the sunken one. The label inside is left as it is.
void DrawOutline(const Button& b, bool sunken) {
    input::HidePointer();
    display::BevelBox(b.x, b.y, Right(b), Bottom(b), sunken ? kButtonDark : kButtonLight,
                      sunken ? kButtonLight : kButtonDark, kButtonFill, display::kDrawCopy);
    input::ShowPointer();
}

}  // namespace

void InitButton(int16_t x, int16_t y, std::string_view label, std::string_view hint,
                uint16_t extraHeight, Button& button) {
    button.x = x;
    button.y = y;
    button.label.Assign(label.substr(0, kButtonLabelMax));
    button.hint.Assign(hint);
    button.extraHeight = extraHeight;
    button.Pressed = 0;
    DrawButton(button);
}

void DrawButton(Button& button) {
    display::MeasureText(button.label);
    const display::TextExtentBox box = display::Text().TextExtent;
    button.width = uint16_t(std::max<int32_t>(box.ExtentWidth + 6, 0));
    button.height =
        uint16_t(std::max<int32_t>(box.ExtentHeight + 2 * int32_t(button.extraHeight) + 6, 0));

    input::HidePointer();
    display::BevelBox(button.x, button.y, Right(button), Bottom(button), kButtonLight, kButtonDark,
                      kButtonFill, display::kDrawFilled);
    // The label's measured box starts 3 pixels in and is centred vertically.
    display::DrawText(Coordinate(int32_t(button.x) + 3 - box.ExtentOffsetX),
                      Coordinate(int32_t(button.y) + button.height / 2 - box.ExtentHeight / 2 -
                                 box.ExtentOffsetY),
                      kLabelColour, display::kDrawCopy, button.label);
    input::ShowPointer();
}

// One poll, on the mouse state the caller last read:
//
//   pointer   buttons                      outcome
//   outside   any                          Pressed 0, nothing drawn
//   inside    none                         Pressed 0
//   inside    right alone, with a hint     Pressed 0, the hint until the next press or key
//   inside    any other                    sunken until release; Pressed = the buttons'
//                                          low byte if released inside, else 0
void PollButton(Button& button) {
    const input::MouseState& mouse = input::Mouse();
    const bool inside = input::PointerInBox(button.x, button.y, Right(button), Bottom(button));
    if (inside && mouse.buttons == input::kButtonRight && !button.hint.empty()) {
        button.Pressed = 0;
        ShowHint(mouse.x, mouse.y, button.hint, true);
        return;
    }
    const uint8_t down = uint8_t(mouse.buttons & 0xFF);
    if (!inside || down == 0) {
        button.Pressed = 0;
        return;
    }
    button.Pressed = down;
    DrawOutline(button, true);
    input::WaitForRelease();
    // A click counts only when released over the button.
    if (!input::PointerInBox(button.x, button.y, Right(button), Bottom(button))) button.Pressed = 0;
    DrawOutline(button, false);
}

int16_t ButtonRight(const Button& button) { return Right(button); }

}  // namespace toolkit
