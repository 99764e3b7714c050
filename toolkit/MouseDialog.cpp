// The mouse settings dialog.
//
// Layout (window at ScreenMaxX div 2 - 90, ScreenMaxY div 2 - 90, width
// 180, height 175 or 191 with the save button; ct = clientTop):
//   horizontal slider (x + 5, ct + 24)   vertical slider (x + 5, ct + 75)
//   motion correction (x + 5, ct + 104)  button exchange (x + 5, ct + 117)
//   test (x + 3, ct + 130)   cancel (x + 139, ct + 130)
//   confirm (x + 3, ct + 146)   save (x + 3, ct + 162)
//
// Keys: the arrows step the sliders by 1 (Left and Right the horizontal,
// Up and Down the vertical one), Esc cancels, Enter confirms.
#include "toolkit/MouseDialog.h"

#include <cstdint>

#include "common/ShortText.h"
#include "display/Display.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/MouseSettings.h"
#include "platform/Cp852.h"
#include "storage/Config.h"
#include "toolkit/Button.h"
#include "toolkit/Controls.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace toolkit {
namespace {

constexpr uint16_t kWidth = 180;
constexpr uint16_t kHeight = 175;
constexpr uint16_t kSaveRow = 16;  // the save button's extra height of the window
constexpr uint16_t kTrackPixels = 133;
constexpr int32_t kRatioMin = 1, kRatioMax = 100;
constexpr uint8_t kSliderBackground = 7;

// Texts of the text table.
enum : uint16_t {
    kTitle = 61,
    kHorizontalTitle = 62,
    kFastCaption = 63,
    kSlowCaption = 64,
    kVerticalTitle = 65,
    kMotionLabel = 66,
    kMotionHint = 67,
    kSwapLabel = 68,
    kSwapHint = 69,
    kTestLabel = 70,
    kTestHint = 71,
    kCancelLabel = 19,
    kCancelHint = 72,
    kConfirmLabel = 73,
    kConfirmHint = 74,
    kSaveLabel = 75,
    kSaveHintBefore = 76,
    kSaveHintAfter = 77,
    kKeepQuestion = 79,
};

// The four settings of the mouse unit, as one value to remember and put
// back.
struct MouseSettingsValues {
    bool motion_scaling = false;
    bool swap_buttons = false;
    uint16_t ratio_x = 0, ratio_y = 0;
};

MouseSettingsValues SettingsInForce() {
    MouseSettingsValues values;
    values.motion_scaling = input::MotionScaling();
    values.swap_buttons = input::SwapButtons();
    input::GetMickeyRatio(values.ratio_x, values.ratio_y);
    return values;
}

// In this order: the scaling (which also resets the range and centres the
// pointer), the exchange, the ratios.
void Apply(const MouseSettingsValues& values) {
    input::SetMotionScaling(values.motion_scaling);
    input::SwapButtons() = values.swap_buttons;
    input::SetMickeyRatio(values.ratio_x, values.ratio_y);
}

struct MouseDialogControls {
    Slider horizontal, vertical;
    CheckBox motion, swap;
    Button test, cancel, confirm, save;
};

MouseSettingsValues DialogValues(const MouseDialogControls& c) {
    MouseSettingsValues values;
    values.motion_scaling = c.motion.ticked;
    values.swap_buttons = c.swap.ticked;
    values.ratio_x = uint16_t(c.horizontal.value);
    values.ratio_y = uint16_t(c.vertical.value);
    return values;
}

// One step of a slider by an arrow key, within its range. The value is
// redrawn padded, as a mouse step redraws it: drawn bare, 100 -> 99 would
// leave the old number's last digit beside the new one.
void StepSlider(Slider& slider, int32_t step) {
    const int32_t value = slider.value + step;
    if (value < slider.min || value > slider.max) return;
    slider.value = value;
    RedrawSliderThumb(slider);
}

// The sliders, check boxes and buttons inside the window whose client area
// starts at (x, client_top), set from the values in force.
void LayOutControls(int16_t x, int16_t client_top, const MouseSettingsValues& at_start,
                    bool with_save, MouseDialogControls& c) {
    const int16_t ct = client_top;
    const common::ShortText fast = GetText(kFastCaption), slow = GetText(kSlowCaption);
    InitSlider(int16_t(x + 5), int16_t(ct + 24), kTrackPixels, kRatioMin, kRatioMax,
               at_start.ratio_x, GetText(kHorizontalTitle), fast, slow, true, kSliderBackground,
               c.horizontal);
    InitSlider(int16_t(x + 5), int16_t(ct + 75), kTrackPixels, kRatioMin, kRatioMax,
               at_start.ratio_y, GetText(kVerticalTitle), fast, slow, true, kSliderBackground,
               c.vertical);
    InitCheckBox(int16_t(x + 5), int16_t(ct + 104), GetText(kMotionLabel), GetText(kMotionHint),
                 at_start.motion_scaling, c.motion);
    InitCheckBox(int16_t(x + 5), int16_t(ct + 117), GetText(kSwapLabel), GetText(kSwapHint),
                 at_start.swap_buttons, c.swap);
    InitButton(int16_t(x + 3), int16_t(ct + 130), GetText(kTestLabel), GetText(kTestHint), 0,
               c.test);
    InitButton(int16_t(x + 139), int16_t(ct + 130), GetText(kCancelLabel), GetText(kCancelHint), 0,
               c.cancel);
    InitButton(int16_t(x + 3), int16_t(ct + 146), GetText(kConfirmLabel), GetText(kConfirmHint), 0,
               c.confirm);
    if (with_save) {
        common::ShortText hint = GetText(kSaveHintBefore);
        hint.Append(storage::ConfigUnit().ConfigFileName);
        hint.Append(GetText(kSaveHintAfter));
        InitButton(int16_t(x + 3), int16_t(ct + 162), GetText(kSaveLabel), hint, 0, c.save);
    }
}

// The character of a waiting key, 0 for none. Up and Down step the
// vertical slider, Right and Left the horizontal one; they read as 0.
uint8_t ReadDialogKey(MouseDialogControls& c) {
    if (!input::KeyPressed()) return 0;
    const uint8_t key = input::ReadChar();
    if (key != 0 || !input::KeyPressed()) return key;
    switch (input::KeyCode(256 + input::ReadChar())) {
        case input::kKeyUp:
            StepSlider(c.vertical, 1);
            break;
        case input::kKeyDown:
            StepSlider(c.vertical, -1);
            break;
        case input::kKeyRight:
            StepSlider(c.horizontal, 1);
            break;
        case input::kKeyLeft:
            StepSlider(c.horizontal, -1);
            break;
        default:
            break;
    }
    return 0;
}

// Cancel restores the values of the start, confirm puts the dialog's in
// force, save also writes them, test tries them until the question is
// answered. True when the dialog is finished.
bool ActOnAnswer(MouseDialogControls& c, uint8_t key, bool with_save,
                 const MouseSettingsValues& at_start) {
    if (c.cancel.Pressed == 1 || key == input::kKeyEsc) {
        Apply(at_start);
        return true;
    }
    if (c.confirm.Pressed == 1 || key == input::kKeyEnter) {
        Apply(DialogValues(c));
        return true;
    }
    if (with_save && c.save.Pressed == 1) {
        // The values stay in force for this run even when they cannot be
        // kept (a full disk, a read-only directory); the user hears so.
        Apply(DialogValues(c));
        if (!input::SaveMouseSettings()) {
            using platform::operator""_cp852;
            common::ShortText text("Chyba při zápisu do souboru "_cp852);
            text.Append(storage::ConfigUnit().ConfigFileName);
            text.Append(". Nastavení myši platí jen do konce práce."_cp852);
            ShowMessage(text);
        }
        return true;
    }
    if (c.test.Pressed == 1) {
        const MouseSettingsValues before_test = SettingsInForce();
        Apply(DialogValues(c));
        if (!AskQuestion(GetText(kKeepQuestion))) Apply(before_test);
    }
    return false;
}

}  // namespace

void MouseSettingsDialog(bool withSave) {
    const MouseSettingsValues at_start = SettingsInForce();

    display::PushTextStyle();
    display::SelectFont(DefaultFont(), true);
    const display::DisplayState& screen = display::Display();
    const auto x = int16_t(screen.ScreenMaxX / 2 - 90);
    const auto y = int16_t(screen.ScreenMaxY / 2 - 90);
    Window window;
    OpenWindow(x, y, kWidth, uint16_t(kHeight + (withSave ? kSaveRow : 0)), GetText(kTitle),
               window);
    MouseDialogControls c;
    LayOutControls(x, window.clientTop, at_start, withSave, c);

    bool finished = false;
    while (!finished) {
        input::WaitForInput();
        PollSlider(c.horizontal);
        PollSlider(c.vertical);
        PollCheckBox(c.motion);
        PollCheckBox(c.swap);
        PollButton(c.test);
        PollButton(c.cancel);
        PollButton(c.confirm);
        if (withSave) PollButton(c.save);
        const uint8_t key = ReadDialogKey(c);
        finished = ActOnAnswer(c, key, withSave, at_start);
    }

    input::WaitForRelease();
    CloseWindow(window);
    display::PopTextStyle();
}

}  // namespace toolkit
