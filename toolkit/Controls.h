// The polled controls that complete the toolkit's set: the check box, the
// slider and the scroll bar.
//
// Like buttons, each control is created and drawn by its Init operation,
// polled once per pass of its dialog's loop (after input::WaitForInput, on
// the mouse state that call left), and reports a change made by the user
// through its changed flag, which it sets and never clears. The owner reads
// the flag directly or with TakeChanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"
#include "toolkit/Button.h"

namespace toolkit {

// A small sunken white square with a tick, and a label right of it; a
// left click on either toggles it, a right press shows the hint.
struct CheckBox {
    bool changed = false;  // set when the user toggled the box
    int16_t x = 0;         // top-left corner of the square
    int16_t y = 0;
    uint16_t width = 0;       // the clickable area, square and label: label width + 14
    uint16_t height = 0;      // the label's height, at least 10
    common::ShortText label;  // at most 60 characters
    common::ShortText hint;   // empty = none
    bool ticked = false;
};

// A horizontal groove with a thumb between two arrow buttons, holding a
// value in min .. max. A click in the groove sets the value under the
// pointer (holding the button drags it); the arrow buttons step it by 1, a
// right click by 10, and with Shift held by 100 and 1000.
struct Slider {
    bool changed = false;  // set when a poll changed the value
    int16_t x = 0;         // top-left corner of the left arrow button
    int16_t y = 0;
    int16_t trackLeft = 0;  // left end of the groove, computed when drawn
    int32_t min = 0;        // max > min always
    int32_t max = 1;
    int32_t value = 0;        // min <= value <= max
    uint16_t trackWidth = 1;  // groove length in pixels, at least 1
    Button leftButton;
    Button rightButton;
    bool showNumbers = false;        // draw min, max and the current value
    uint8_t background = 7;          // clears the groove area and backs the value
    common::ShortText title;         // at most 50 characters, above the groove
    common::ShortText leftCaption;   // at most 30 characters, above the left end
    common::ShortText rightCaption;  // at most 30 characters, above the right end
};

// A vertical trough with a thumb between an up and a down arrow button,
// holding a position among a number of positions. A press in the trough
// jumps to the position under the pointer; the arrow buttons step by one.
struct ScrollBar {
    bool changed = false;  // set when a poll changed the position
    int16_t x = 0;         // top-left corner of the up button
    int16_t y = 0;
    uint16_t positions = 1;  // at least 1
    uint16_t position = 0;   // 0 .. positions - 1
    uint16_t step = 1;       // pixels per position, at least 1
    Button upButton;
    Button downButton;
};

inline constexpr uint8_t kCheckBoxLabelMax = 60;
inline constexpr uint8_t kSliderTitleMax = 50;
inline constexpr uint8_t kSliderCaptionMax = 30;

// Stores the values (label cut to 60 characters), clears changed, draws.
void InitCheckBox(int16_t x, int16_t y, std::string_view label, std::string_view hint, bool ticked,
                  CheckBox& box);
// Measures the label, sets width and height, draws square, tick and label.
void DrawCheckBox(CheckBox& box);
void PollCheckBox(CheckBox& box);

// Makes max at least min + 1, clamps the value into the range, cuts the
// texts to 50, 30 and 30 characters, clears changed and draws.
void InitSlider(int16_t x, int16_t y, uint16_t trackWidth, int32_t min, int32_t max, int32_t value,
                std::string_view title, std::string_view leftCaption, std::string_view rightCaption,
                bool showNumbers, uint8_t background, Slider& slider);
// Creates and draws both arrow buttons, then title, captions, numbers,
// groove, scale, thumb and value.
void DrawSlider(Slider& slider);
void PollSlider(Slider& slider);
// After the value was changed from outside (an arrow key of a dialog):
// clamps it and redraws groove, thumb and the value, padded so that a
// longer number drawn before is wiped, as the slider's own poll does.
void RedrawSliderThumb(Slider& slider);

// Gives a bar of no positions one, moves a position beyond the last to the
// last, and spreads the positions over length pixels (at least one pixel
// each); clears changed and draws.
void InitScrollBar(int16_t x, int16_t y, uint16_t length, uint16_t positions, uint16_t position,
                   ScrollBar& bar);
// Up button, trough, thumb, down button.
void DrawScrollBar(ScrollBar& bar);
void PollScrollBar(ScrollBar& bar);

// Returns the flag and clears it.
bool TakeChanged(bool& flag);

}  // namespace toolkit
