// Hint boxes. The box lives only during one ShowHint call, and its
// background in a heap block rather than in extended memory: hints are
// small, and they are opened from inside a control's poll, where a failed
// extended-memory call would have nobody to tell.
#include "toolkit/Hint.h"

#include <algorithm>

#include "common/Alloc.h"
#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/ImageBlock.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Mouse.h"
#include "input/Pointer.h"

namespace toolkit {
namespace {

constexpr uint8_t kHintLight = 27, kHintDark = 24, kHintFill = 14, kHintText = 16;
constexpr uint8_t kHintBack = 0;  // the area of a box whose background was not kept

// Places a box of extent `extent` centred on `centre`, moved to lie on the
// screen 0..screen_max. A box larger than the screen keeps its start on
// the screen, so the beginning of the text is the part that shows.
int32_t PlaceAxis(int32_t centre, int32_t extent, int32_t screen_max) {
    int32_t start = centre - extent / 2;
    if (start < 0) start = 0;
    if (start + extent > screen_max) start = screen_max - extent;
    return std::max<int32_t>(start, 0);
}

}  // namespace

void ShowHint(int16_t x, int16_t y, std::string_view text, bool wait_release) {
    const common::ShortText trimmed = common::TrimText(text, 'P', ' ');
    if (trimmed.empty()) return;

    common::TextLine* lines = nullptr;
    common::WrapText(lines, trimmed, kHintWrapWidth);
    const int32_t line_step = display::TextHeight() + 3;
    const int32_t w = display::TextWidthOfChars(common::LongestLine(lines)) + 11;
    const int32_t h = line_step * common::LineCount(lines) + 3;

    const display::DisplayState& d = display::Display();
    const int32_t left = PlaceAxis(x, w, d.ScreenMaxX);
    const int32_t top = PlaceAxis(y, h, d.ScreenMaxY);
    const int32_t right = left + w, bottom = top + h;
    // Only the part on the screen is saved, as reading the screen is not
    // clipped; for every hint that fits the screen that is the whole box.
    const int16_t save_right = int16_t(std::min<int32_t>(right, d.ScreenMaxX));
    const int16_t save_bottom = int16_t(std::min<int32_t>(bottom, d.ScreenMaxY));
    const uint16_t save_width = uint16_t(save_right - left + 1);
    const uint16_t save_height = uint16_t(save_bottom - top + 1);

    const bool pointer_was_shown = input::PointerShown();
    input::HidePointer();
    uint8_t* background = nullptr;
    common::AllocBlock(background, int32_t(save_width) * save_height);
    if (background != nullptr) {
        display::GetImage(int16_t(left), int16_t(top), save_right, save_bottom, background);
    }

    display::BevelBox(int16_t(left), int16_t(top), int16_t(std::min<int32_t>(right, INT16_MAX)),
                      int16_t(std::min<int32_t>(bottom, INT16_MAX)), kHintLight, kHintDark,
                      kHintFill, display::kDrawFilled);
    int32_t line_y = top + 3;
    for (const common::TextLine* line = lines; line != nullptr; line = line->next) {
        if (line_y > INT16_MAX) break;
        display::DrawText(int16_t(left + 6), int16_t(line_y), kHintText, display::kDrawCopy,
                          common::LineText(*line));
        line_y += line_step;
    }
    if (pointer_was_shown) input::ShowPointer();

    // The press that opened the hint may still be held; it must not close
    // the hint at once.
    input::WaitForRelease();
    input::WaitForInput();

    input::HidePointer();
    if (background != nullptr) {
        display::PutImage(int16_t(left), int16_t(top), save_width, save_height, background);
        common::FreeBlock(background);
    } else {
        display::FillBox(int16_t(left), int16_t(top), save_right, save_bottom, kHintBack,
                         display::kDrawCopy);
    }
    if (pointer_was_shown) input::ShowPointer();
    common::FreeLines(lines);

    // Also empties the keyboard buffer, so the press or key that closed the
    // hint does not reach the caller.
    if (wait_release) input::WaitForRelease();
}

}  // namespace toolkit
