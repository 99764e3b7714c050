// Hint boxes: a small yellow panel with a few lines of text, opened centred
// on a point (moved to lie fully on the screen) and removed at the next
// mouse press or key. Buttons, check boxes and sliders show their hints
// with it, and the editor its note while a cursor is tried out.
//
// The screen under the box is kept in a heap block while it is open; with
// no heap for it, the box's area is cleared to colour 0 when it closes.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolkit {

// The width WrapText breaks hint texts at.
inline constexpr uint8_t kHintWrapWidth = 20;

// Shows the text (trailing spaces cut; nothing at all for a text that is
// empty or only spaces) in the current font until the next press or key,
// then restores the screen. With wait_release it then waits until the
// buttons are up and empties the keyboard buffer, so the press or key that
// closed the hint does not reach the caller.
void ShowHint(int16_t x, int16_t y, std::string_view text, bool wait_release);

}  // namespace toolkit
