// Push buttons: a raised grey panel with a label, clicked with the left
// mouse button, with a hint shown in a hint box on a right press.
//
// Buttons are polled. A dialog's loop waits for input (input::WaitForInput)
// and polls each of its buttons once; a poll that sees a press handles the
// whole press (pressed look, wait for release, released look) and leaves
// the outcome in Pressed. Buttons read no keys: dialogs map their keys to
// the same actions themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"

namespace toolkit {

struct Button {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;        // covers x .. x + width; recomputed at every draw
    uint16_t height = 0;       // covers y .. y + height
    uint16_t extraHeight = 0;  // pixels added above and below the label
    common::ShortText label;   // at most 60 characters
    common::ShortText hint;    // empty = no hint
    // Outcome of the last poll: 0 = not pressed, else the low byte of the
    // mouse button word at the press (1 left, 2 right, 4 middle, or several
    // together). Callers act on 1 only.
    uint8_t Pressed = 0;
};

inline constexpr uint8_t kButtonLabelMax = 60;

// Stores the values (label cut to 60 characters), clears Pressed and draws
// the button.
void InitButton(int16_t x, int16_t y, std::string_view label, std::string_view hint,
                uint16_t extraHeight, Button& button);
// Sizes the button from its label and draws it released; shows the pointer
// afterwards whether or not it was shown before.
void DrawButton(Button& button);
// One poll on the mouse state last read by the caller; the result is in
// Pressed.
void PollButton(Button& button);
// x + width, to place a second button to the right of the first.
int16_t ButtonRight(const Button& button);

}  // namespace toolkit
