// Check boxes, sliders and scroll bars.
//
// Every drawing routine here hides the pointer first and shows it again
// afterwards, as buttons do, so the pointer's saved background stays true.
// Coordinates are computed in 32 bits and clamped into the 16-bit range the
// drawing routines take, so a control placed near the edge of the
// coordinate range is clipped, never wrapped round.
#include "toolkit/Controls.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "toolkit/Hint.h"
#include "toolkit/TextTable.h"

namespace toolkit {
namespace {

constexpr uint8_t kInk = 0;
constexpr uint8_t kWhite = 15, kGrey = 7, kDarkGrey = 8;
constexpr uint8_t kBoxShadow = 28;  // the dark edge of the sunken square
constexpr uint8_t kTrough = 26;
constexpr uint16_t kScalePattern = 0x4040;  // one dot every 8 pixels
constexpr uint16_t kSliderHintText = 1;

// The arrow characters of the code page's graphic set.
constexpr char kArrowLeft = 17, kArrowRight = 16, kArrowUp = 30, kArrowDown = 31;

int16_t Coordinate(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

bool LeftDown() { return (input::Mouse().buttons & input::kButtonLeft) != 0; }
bool RightDown() { return (input::Mouse().buttons & input::kButtonRight) != 0; }

// ---- Check box ----

// The tick: seven strokes three pixels high, three falling to the bottom of
// the V and four rising to its top right.
void DrawTick(const CheckBox& box) {
    static constexpr int8_t kStrokeTop[7] = {4, 5, 6, 5, 4, 3, 2};
    display::FillBox(Coordinate(box.x + 2), Coordinate(box.y + 2), Coordinate(box.x + 8),
                     Coordinate(box.y + 8), kWhite, display::kDrawCopy);
    if (!box.ticked) return;
    for (int i = 0; i < 7; ++i) {
        const int16_t column = Coordinate(box.x + 2 + i);
        const int16_t top = Coordinate(box.y + kStrokeTop[i]);
        display::VLine(column, top, Coordinate(top + 2), kInk, display::kDrawCopy);
    }
}

// ---- Slider ----

int16_t SliderButtonHeight(const Slider& s) { return int16_t(s.leftButton.height); }
int64_t SliderSpan(const Slider& s) { return int64_t(s.max) - s.min + 1; }
int64_t TrackRight(const Slider& s) { return int64_t(s.trackLeft) + s.trackWidth - 1; }

void ClampValue(Slider& s) { s.value = std::clamp(s.value, s.min, s.max); }

// The value's text centred under the middle of the groove; with padding two
// spaces on each side wipe a longer number drawn before.
void DrawSliderValue(const Slider& s, bool padded) {
    common::ShortText text = common::IntToText(s.value);
    if (padded) {
        common::ShortText wide("  ");
        wide.Append(text.view());
        wide.Append("  ");
        text = wide;
    }
    const int64_t centre = int64_t(s.trackLeft) + s.trackWidth / 2;
    display::DrawTextField(Coordinate(centre - display::TextWidthOfChars(text.length()) / 2),
                           Coordinate(int64_t(s.y) + SliderButtonHeight(s) + 3), kInk, s.background,
                           text);
}

// Groove area, groove, scale and thumb (and the value with padding when
// asked), for the value as it is now.
void DrawTrack(const Slider& s, bool with_value, bool padded) {
    const int64_t bh = SliderButtonHeight(s);
    const int64_t mid = int64_t(s.y) + bh / 2;
    display::FillBox(Coordinate(int64_t(s.trackLeft) - 3), s.y,
                     Coordinate(int64_t(s.trackLeft) + s.trackWidth + 2), Coordinate(s.y + bh),
                     s.background, display::kDrawCopy);
    display::BevelBox(s.trackLeft, Coordinate(mid - 1), Coordinate(TrackRight(s)),
                      Coordinate(mid + 1), kDarkGrey, kWhite, kGrey, display::kDrawFilled);
    for (int64_t row = mid + 4; row <= mid + 5; ++row) {
        display::Line(s.trackLeft, Coordinate(row), Coordinate(TrackRight(s)), Coordinate(row),
                      kInk, display::kDrawCopy, kScalePattern);
    }
    const int64_t t =
        int64_t(s.trackLeft) + (int64_t(s.value) - s.min) * s.trackWidth / SliderSpan(s);
    display::BevelBox(Coordinate(t - 3), s.y, Coordinate(t + 3), Coordinate(s.y + bh), kWhite,
                      kDarkGrey, kGrey, display::kDrawFilled);
    if (with_value) DrawSliderValue(s, padded);
}

void RedrawThumb(Slider& s) {
    ClampValue(s);
    input::HidePointer();
    DrawTrack(s, s.showNumbers, true);
    input::ShowPointer();
}

// The step of one arrow click: 1 or 10 (right click), times 100 with Shift.
int64_t ArrowStep(uint8_t pressed) {
    const bool shift = input::ShiftState() != 0;
    if (pressed == input::kButtonLeft) return shift ? 100 : 1;
    if (pressed == input::kButtonRight) return shift ? 1000 : 10;
    return 0;
}

void ApplyArrow(Slider& s, Button& button, int64_t direction) {
    const int64_t step = ArrowStep(button.Pressed);
    if (step == 0) return;
    const int64_t moved = int64_t(s.value) + direction * step;
    s.value = int32_t(std::clamp<int64_t>(moved, s.min, s.max));
    RedrawThumb(s);
    button.Pressed = 0;
}

// ---- Scroll bar ----

int64_t TroughTop(const ScrollBar& b) { return int64_t(b.upButton.y) + b.upButton.height + 1; }
int64_t TroughBottom(const ScrollBar& b) {
    return int64_t(b.upButton.y) + b.upButton.height + int64_t(b.positions) * b.step;
}

void DrawTroughAndThumb(const ScrollBar& b) {
    const Button& ub = b.upButton;
    const int64_t right = int64_t(ub.x) + ub.width;
    display::FillBox(ub.x, Coordinate(TroughTop(b)), Coordinate(right), Coordinate(TroughBottom(b)),
                     kTrough, display::kDrawCopy);
    const int64_t top = TroughTop(b) + int64_t(b.position) * b.step;
    display::BevelBox(ub.x, Coordinate(top), Coordinate(right), Coordinate(top + b.step - 1),
                      kWhite, kDarkGrey, kGrey, display::kDrawFilled);
}

void RedrawScrollThumb(const ScrollBar& b) {
    input::HidePointer();
    DrawTroughAndThumb(b);
    input::ShowPointer();
}

}  // namespace

// ---- Check box ----

void InitCheckBox(int16_t x, int16_t y, std::string_view label, std::string_view hint, bool ticked,
                  CheckBox& box) {
    box.x = x;
    box.y = y;
    box.label.Assign(label.substr(0, kCheckBoxLabelMax));
    box.hint.Assign(hint);
    box.ticked = ticked;
    box.changed = false;
    DrawCheckBox(box);
}

void DrawCheckBox(CheckBox& box) {
    display::MeasureText(box.label);
    const display::TextExtentBox extent = display::Text().TextExtent;
    box.width = uint16_t(std::max<int32_t>(extent.ExtentWidth + 14, 0));
    box.height = uint16_t(std::max<int32_t>(extent.ExtentHeight, 10));
    input::HidePointer();
    display::BevelBox(box.x, box.y, Coordinate(box.x + 10), Coordinate(box.y + 10), kDarkGrey,
                      kBoxShadow, kWhite, display::kDrawFilled);
    DrawTick(box);
    display::DrawText(Coordinate(box.x + 14 - extent.ExtentOffsetX),
                      Coordinate(box.y + 1 - extent.ExtentOffsetY), kInk, display::kDrawCopy,
                      box.label);
    input::ShowPointer();
}

// One poll, on the mouse state the caller last read:
//
//   pointer over square or label   buttons          outcome
//   no                             any              nothing
//   yes                            left             toggled, changed, tick redrawn,
//                                                   then waits for the release
//   yes                            right, no left   the hint (when there is one)
void PollCheckBox(CheckBox& box) {
    if (!input::PointerInBox(box.x, box.y, Coordinate(int64_t(box.x) + box.width),
                             Coordinate(int64_t(box.y) + box.height))) {
        return;
    }
    if (LeftDown()) {
        box.ticked = !box.ticked;
        box.changed = true;
        input::HidePointer();
        DrawTick(box);
        input::ShowPointer();
        input::WaitForRelease();
    } else if (RightDown() && !box.hint.empty()) {
        ShowHint(input::Mouse().x, input::Mouse().y, box.hint, true);
    }
}

// ---- Slider ----

void InitSlider(int16_t x, int16_t y, uint16_t trackWidth, int32_t min, int32_t max, int32_t value,
                std::string_view title, std::string_view leftCaption, std::string_view rightCaption,
                bool showNumbers, uint8_t background, Slider& slider) {
    slider.x = x;
    slider.y = y;
    // A range needs two values; at the top of the 32-bit range the minimum
    // moves down rather than the maximum wrapping round.
    if (min == INT32_MAX) min = INT32_MAX - 1;
    if (max <= min) max = min + 1;
    slider.min = min;
    slider.max = max;
    slider.value = value;
    ClampValue(slider);
    // A groove of no pixels would divide by zero when a value is placed.
    slider.trackWidth = std::max<uint16_t>(trackWidth, 1);
    slider.showNumbers = showNumbers;
    slider.background = background;
    slider.title.Assign(title.substr(0, kSliderTitleMax));
    slider.leftCaption.Assign(leftCaption.substr(0, kSliderCaptionMax));
    slider.rightCaption.Assign(rightCaption.substr(0, kSliderCaptionMax));
    slider.changed = false;
    DrawSlider(slider);
}

void DrawSlider(Slider& s) {
    InitButton(s.x, s.y, std::string_view(&kArrowLeft, 1), "", 0, s.leftButton);
    s.trackLeft = Coordinate(int64_t(s.x) + s.leftButton.width + 5);
    InitButton(Coordinate(int64_t(s.trackLeft) + s.trackWidth + 4), s.y,
               std::string_view(&kArrowRight, 1), "", 0, s.rightButton);
    const int64_t bh = SliderButtonHeight(s);
    const int64_t right_edge = ButtonRight(s.rightButton);
    const bool captions = !s.leftCaption.empty() || !s.rightCaption.empty();

    input::HidePointer();
    display::MeasureText(s.title);
    const display::TextExtentBox title = display::Text().TextExtent;
    const int64_t title_y = captions ? int64_t(s.y) - display::TextHeight() - title.ExtentHeight - 4
                                     : int64_t(s.y) - title.ExtentHeight - 2;
    display::DrawText(
        Coordinate(int64_t(s.trackLeft) + (int64_t(s.trackWidth) - 1) / 2 - title.ExtentWidth / 2),
        Coordinate(title_y), kInk, display::kDrawCopy, s.title);
    if (captions) {
        const int16_t caption_y = Coordinate(int64_t(s.y) - display::TextHeight() - 2);
        display::DrawText(s.x, caption_y, kInk, display::kDrawCopy, s.leftCaption);
        display::DrawText(
            Coordinate(right_edge - display::TextWidthOfChars(s.rightCaption.length())), caption_y,
            kInk, display::kDrawCopy, s.rightCaption);
    }
    if (s.showNumbers) {
        const int16_t numbers_y = Coordinate(int64_t(s.y) + bh + 3);
        const common::ShortText min_text = common::IntToText(s.min);
        const common::ShortText max_text = common::IntToText(s.max);
        display::DrawText(s.x, numbers_y, kInk, display::kDrawCopy, min_text);
        display::DrawText(Coordinate(right_edge - display::TextWidthOfChars(max_text.length())),
                          numbers_y, kInk, display::kDrawCopy, max_text);
    }
    DrawTrack(s, s.showNumbers, false);
    input::ShowPointer();
}

// One poll, on the mouse state the caller last read:
//
//   where              buttons             outcome
//   left arrow         left / right click  value - 1 / - 10 (Shift: - 100 / - 1000)
//   right arrow        left / right click  value + 1 / + 10 (Shift: + 100 / + 1000)
//   groove             left                value under the pointer; on every pass
//                                          while held, so the thumb follows a drag
//   groove             right, no left      hint text 1
// The value is kept within min .. max; changed is set when it moved.
void PollSlider(Slider& s) {
    const int32_t before = s.value;
    PollButton(s.leftButton);
    PollButton(s.rightButton);
    const int64_t bh = SliderButtonHeight(s);
    if (input::PointerInBox(s.trackLeft, s.y, Coordinate(TrackRight(s)), Coordinate(s.y + bh))) {
        if (LeftDown()) {
            const int64_t offset = int64_t(input::Mouse().x) - s.trackLeft;
            const int32_t placed = int32_t(SliderSpan(s) * offset / s.trackWidth + s.min);
            // While the button is held the same value comes back on every
            // pass; drawing it again would only make the thumb flicker.
            if (placed != s.value) {
                s.value = placed;
                RedrawThumb(s);
            }
        } else if (RightDown()) {
            ShowHint(input::Mouse().x, input::Mouse().y, GetText(kSliderHintText), true);
        }
    }
    ApplyArrow(s, s.leftButton, -1);
    ApplyArrow(s, s.rightButton, +1);
    if (s.value != before) s.changed = true;
}

void RedrawSliderThumb(Slider& s) { RedrawThumb(s); }

// ---- Scroll bar ----

void InitScrollBar(int16_t x, int16_t y, uint16_t length, uint16_t positions, uint16_t position,
                   ScrollBar& bar) {
    bar.x = x;
    bar.y = y;
    bar.positions = positions == 0 ? 1 : positions;
    bar.position = std::min<uint16_t>(position, bar.positions - 1);
    bar.step = std::max<uint16_t>(length / bar.positions, 1);
    bar.changed = false;
    DrawScrollBar(bar);
}

void DrawScrollBar(ScrollBar& bar) {
    InitButton(bar.x, bar.y, std::string_view(&kArrowUp, 1), "", 0, bar.upButton);
    RedrawScrollThumb(bar);
    InitButton(bar.x, Coordinate(TroughBottom(bar) + 1), std::string_view(&kArrowDown, 1), "", 0,
               bar.downButton);
}

// One poll, on the mouse state the caller last read:
//
//   where        buttons    outcome
//   down arrow   any click  position + 1, unless it is the last
//   up arrow     any click  position - 1, unless it is the first
//   trough       any        the position under the pointer, then waits for
//                           the release
// changed is set when the position moved.
void PollScrollBar(ScrollBar& bar) {
    const uint16_t before = bar.position;
    PollButton(bar.downButton);
    PollButton(bar.upButton);
    const int64_t top = TroughTop(bar);
    if (input::PointerInBox(bar.x, Coordinate(top), Coordinate(int64_t(bar.x) + bar.upButton.width),
                            Coordinate(TroughBottom(bar))) &&
        input::Mouse().buttons != 0) {
        const int64_t picked = (int64_t(input::Mouse().y) - top) / bar.step;
        bar.position = uint16_t(std::clamp<int64_t>(picked, 0, bar.positions - 1));
        RedrawScrollThumb(bar);
        input::WaitForRelease();
    } else if (bar.downButton.Pressed != 0 && bar.position < bar.positions - 1) {
        ++bar.position;
        RedrawScrollThumb(bar);
    } else if (bar.upButton.Pressed != 0 && bar.position > 0) {
        --bar.position;
        RedrawScrollThumb(bar);
    }
    if (bar.position != before) bar.changed = true;
}

bool TakeChanged(bool& flag) {
    const bool was = flag;
    flag = false;
    return was;
}

}  // namespace toolkit
