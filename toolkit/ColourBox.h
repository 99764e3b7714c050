// The colour selection box: a window with the 256 palette colours as a
// 16 x 16 grid of swatches, in the colours the adapter shows now, from
// which the user picks one with the mouse or the cursor keys.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolkit {

// The longest prompt shown as the window's title.
inline constexpr uint8_t kColourPromptMax = 60;

// Opens the box with the prompt as its title (text 24 for an empty one)
// and the initial colour marked. Returns the chosen colour on confirm
// (the confirm button, Enter or the confirm letter, text 15), and the
// initial colour with DialogCancelled set on cancel (the cancel button,
// Esc or the cancel letter, text 28). DialogCancelled is cleared first.
//
// Keys move the marker with wrap-around: Left and Right through all 256
// colours, Up and Down within the column, Home and End to the ends of the
// row. A click on a swatch marks that colour.
uint8_t ChooseColour(std::string_view prompt, uint8_t initial);

}  // namespace toolkit
