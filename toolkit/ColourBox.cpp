// The colour selection box.
//
// Geometry, from left = ScreenMaxX / 2 - 80 and top = ScreenMaxY / 2 - 45
// (239 and 194 in the 640 x 480 mode): colour c is the 10 x 10 swatch at
// (left + 10 (c mod 16), top + 10 (c div 16)); the number of the marked
// colour stands at (left + 77, top + 166), between the confirm button at
// (left, top + 162) and the cancel button at (left + 105, top + 162).
#include "toolkit/ColourBox.h"

#include "common/ShortText.h"
#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "toolkit/Button.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace toolkit {
namespace {

constexpr uint16_t kDefaultPromptText = 24;
constexpr uint16_t kConfirmLabelText = 25, kConfirmHintText = 26;
constexpr uint16_t kCancelLabelText = 116, kCancelHintText = 27;
constexpr uint16_t kConfirmLetterText = 15, kCancelLetterText = 28;

constexpr uint8_t kShadow = 0, kMarker = 14;
constexpr uint8_t kNumberText = 16, kNumberBack = 7;
constexpr int kSwatch = 10;
constexpr int kGridPixels = 16 * kSwatch;

struct Grid {
    int16_t left = 0;
    int16_t top = 0;
    int16_t SwatchX(uint8_t c) const { return int16_t(left + kSwatch * (c % 16)); }
    int16_t SwatchY(uint8_t c) const { return int16_t(top + kSwatch * (c / 16)); }
};

void DrawSwatch(const Grid& g, uint8_t c) {
    const int16_t x = g.SwatchX(c), y = g.SwatchY(c);
    display::FillBox(x, y, int16_t(x + kSwatch - 1), int16_t(y + kSwatch - 1), c,
                     display::kDrawCopy);
}

// A yellow square with a black shadow one pixel right and down, inside
// the swatch, so that drawing the swatch again removes it.
void DrawMarker(const Grid& g, uint8_t c) {
    const int16_t x = g.SwatchX(c), y = g.SwatchY(c);
    display::Rectangle(int16_t(x + 1), int16_t(y + 1), int16_t(x + 9), int16_t(y + 9), kShadow,
                       display::kDrawCopy);
    display::Rectangle(x, y, int16_t(x + 8), int16_t(y + 8), kMarker, display::kDrawCopy);
    display::DrawTextField(int16_t(g.left + 77), int16_t(g.top + 166), kNumberText, kNumberBack,
                           common::IntToTextWidth(c, 3));
}

// The colour a key moves the marker to from chosen; chosen itself for a
// key that does not move it.
uint8_t MovedBy(input::KeyCode key, uint8_t chosen) {
    switch (key) {
        case input::kKeyLeft:
            return uint8_t(chosen - 1);  // 0 wraps to 255
        case input::kKeyRight:
            return uint8_t(chosen + 1);  // 255 wraps to 0
        case input::kKeyUp:
            return uint8_t(chosen - 16);  // the bottom row's colour
        case input::kKeyDown:
            return uint8_t(chosen + 16);  // the top row's colour
        case input::kKeyHome:
            return uint8_t(chosen - chosen % 16);
        case input::kKeyEnd:
            return uint8_t(chosen + 15 - chosen % 16);
        default:
            return chosen;
    }
}

// Whether a character key, upper-cased (a-z only), is the one-letter text
// n. Extended keys never are, so the letters cannot take over Home or End.
bool IsLetter(input::KeyCode key, uint16_t n) {
    if (key >= 256) return false;
    char c = char(key);
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return GetText(n).view() == std::string_view(&c, 1);
}

// The box's controls: the grid of swatches and its two buttons.
struct ColourControls {
    Grid grid;
    Button confirm, cancel;
};

// What one pass of the loop decided.
enum class PassOutcome : uint8_t { Going, Confirmed, Cancelled };

// One pass of the box's loop, after the marker and the number are drawn:
//
//   input                              outcome
//   press on a swatch                  that colour is marked
//   confirm button, Enter, text 15     the marked colour is returned
//   cancel button, Esc, text 28        the initial colour, DialogCancelled
//   Left / Right                       previous / next colour, round all 256
//   Up / Down                          same column, row above / below, round
//   Home / End                         first / last colour of the row
PassOutcome ColourPass(ColourControls& controls, uint8_t& chosen) {
    const Grid& grid = controls.grid;
    if (input::Mouse().buttons != 0) {
        if (input::PointerInBox(grid.left, grid.top, int16_t(grid.left + kGridPixels - 1),
                                int16_t(grid.top + kGridPixels - 1))) {
            const input::MouseState& m = input::Mouse();
            chosen = uint8_t((m.y - grid.top) / kSwatch * 16 + (m.x - grid.left) / kSwatch);
        }
        PollButton(controls.confirm);
        PollButton(controls.cancel);
        if (controls.confirm.Pressed == 1) return PassOutcome::Confirmed;
        if (controls.cancel.Pressed == 1) return PassOutcome::Cancelled;
        return PassOutcome::Going;
    }
    const input::KeyCode key = input::ReadKey();
    if (key == input::kKeyEnter || IsLetter(key, kConfirmLetterText)) return PassOutcome::Confirmed;
    if (key == input::kKeyEsc || IsLetter(key, kCancelLetterText)) return PassOutcome::Cancelled;
    chosen = MovedBy(key, chosen);
    return PassOutcome::Going;
}

// Every swatch and the two buttons, in the dialog font.
void DrawControls(ColourControls& controls) {
    const Grid& grid = controls.grid;
    for (int c = 0; c < 256; ++c) DrawSwatch(grid, uint8_t(c));
    InitButton(grid.left, int16_t(grid.top + 162), GetText(kConfirmLabelText),
               GetText(kConfirmHintText), 1, controls.confirm);
    InitButton(int16_t(grid.left + 105), int16_t(grid.top + 162), GetText(kCancelLabelText),
               GetText(kCancelHintText), 1, controls.cancel);
}

}  // namespace

uint8_t ChooseColour(std::string_view prompt, uint8_t initial) {
    common::ShortText title(prompt.substr(0, kColourPromptMax));
    DialogCancelled() = false;
    const display::DisplayState& d = display::Display();
    ColourControls controls;
    Grid& grid = controls.grid;
    grid.left = int16_t(d.ScreenMaxX / 2 - 80);
    grid.top = int16_t(d.ScreenMaxY / 2 - 45);
    input::WaitForRelease();
    if (title.empty()) title = GetText(kDefaultPromptText);

    const bool own_font = DialogsUseDefaultFont();
    display::SavedTextStyle dialog_style;
    if (own_font) {
        dialog_style = display::SaveTextStyle();
        display::SelectFont(DefaultFont(), true);
    }

    uint8_t current = initial, chosen = initial;
    display::MeasureText(title);
    const int16_t h = display::Text().TextExtent.ExtentHeight;
    Window window;
    OpenWindow(int16_t(grid.left - 3), int16_t(grid.top - h - 7), 165, uint16_t(h + 188), title,
               window);

    const display::SavedTextStyle button_style = display::SaveTextStyle();
    display::SelectFont(DefaultFont(), true);
    DrawControls(controls);

    PassOutcome outcome = PassOutcome::Going;
    while (outcome == PassOutcome::Going) {
        input::HidePointer();
        DrawMarker(grid, current);
        input::ShowPointer();
        input::WaitForRelease();
        input::WaitForInput();
        outcome = ColourPass(controls, chosen);
        if (outcome == PassOutcome::Cancelled) {
            chosen = initial;
            DialogCancelled() = true;
        }
        input::HidePointer();
        DrawSwatch(grid, current);
        current = chosen;
    }

    display::RestoreSavedTextStyle(button_style);
    CloseWindow(window);
    if (own_font) display::RestoreSavedTextStyle(dialog_style);
    return chosen;
}

}  // namespace toolkit
