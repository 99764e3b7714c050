// Message, question and input boxes.
//
// Two kinds of input would make a box unusable rather than merely odd, and
// the boxes guard against both: a line longer than the screen is wide (a
// text of 255 characters without a space is one word) is shown in pieces
// that fit, and a text with more lines than the screen has room for shows
// the lines that fit, so the buttons always stay on the screen. An input
// box likewise never asks for more characters than its window can show.
#include "toolkit/MessageBox.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "toolkit/Button.h"
#include "toolkit/EditField.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace toolkit {
namespace {

// Numbers of the boxes' texts in the text table.
constexpr uint16_t kMessageTitle = 12, kMessageConfirmLabel = 13, kMessageConfirmHint = 14,
                   kMessageConfirmKey = 15;
constexpr uint16_t kQuestionTitle = 5, kYesLabel = 6, kYesHint = 7, kNoLabel = 8, kNoHint = 9,
                   kYesKey = 10, kNoKey = 11;
constexpr uint16_t kInputPrompt = 16, kInputConfirmLabel = 17, kInputConfirmHint = 18,
                   kInputCancelLabel = 116, kInputCancelHint = 20;

constexpr uint8_t kTitleMax = 50, kWrapWidth = 50, kPromptMax = 60;
constexpr int32_t kMessageTitleMinWidth = 50, kQuestionTitleMinWidth = 144;
constexpr int32_t kPromptMinWidth = 90;
constexpr uint8_t kLineColour = 16;
constexpr uint16_t kBoxButtonExtra = 2, kInputButtonExtra = 1;

int16_t Coordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
uint16_t Extent(int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); }

void SelectDialogFont() { display::SelectFont(DefaultFont(), true); }

// The character of a key read in a box's loop; an extended key gives 0,
// and its scan code is taken too, so it can never pass for a character.
uint8_t ReadBoxChar() {
    if (!input::KeyPressed()) return 0;
    const uint8_t c = input::ReadChar();
    if (c == 0) input::ReadChar();
    return c;
}

// Whether the character, raised (a-z only), is the one-character key text.
bool IsKeyLetter(uint8_t c, uint16_t key_text) {
    if (c == 0) return false;
    const common::ShortText key = GetText(key_text);
    const uint8_t raised = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
    return key.length() == 1 && key[1] == raised;
}

// Takes a leading "%%n" ... "%%N" title out of the text. The "%%N" must
// have at least one character after it; otherwise the text keeps it and
// the default title is used.
bool TakeTitle(std::string_view text, common::ShortText& title, common::ShortText& body) {
    if (text.substr(0, 3) != "%%n") return false;
    const size_t end = text.find("%%N", 3);
    if (end == std::string_view::npos || end + 3 >= text.size()) return false;
    title.Assign(text.substr(3, std::min<size_t>(end - 3, kTitleMax)));
    body.Assign(text.substr(end + 3));
    return true;
}

// The lines as shown: each wrapped line in pieces of at most fit
// characters, and no more rows than max_rows.
struct Rows {
    const common::TextLine* lines = nullptr;
    uint8_t fit = 255;
    uint16_t max_rows = 0;
    uint16_t count = 0;  // rows shown
    uint8_t longest = 0;
};

// Visits the shown rows in order; visit(i, text).
template <typename Visit>
void ForEachRow(const Rows& rows, Visit visit) {
    uint16_t i = 0;
    for (const common::TextLine* line = rows.lines; line != nullptr; line = line->next) {
        std::string_view text = common::LineText(*line);
        do {
            if (i >= rows.max_rows) return;
            const std::string_view piece = text.substr(0, rows.fit);
            visit(i++, piece);
            text.remove_prefix(piece.size());
        } while (!text.empty());
    }
}

// The box's corner and extent for a content of w pixels and n rows (the
// window covers x .. x + width and y .. y + height).
struct BoxPlace {
    int32_t x, y, width, height;
};
BoxPlace PlaceBox(int32_t w, int32_t n, int32_t title_height, int32_t step) {
    const display::DisplayState& d = display::Display();
    return {d.ScreenMaxX / 2 - w / 2, d.ScreenMaxY / 2 - (step * n) / 2 - title_height - 26, w + 10,
            title_height + step * n + 40};
}

bool FitsAcross(const BoxPlace& p) {
    return p.x >= 0 && p.x + p.width <= display::Display().ScreenMaxX;
}
bool FitsDown(const BoxPlace& p) {
    return p.y >= 0 && p.y + p.height <= display::Display().ScreenMaxY;
}

// Rows of at most as many characters, and no more rows, than a box on the
// screen can hold (at least one of each).
Rows LayOutRows(const common::TextLine* lines, int32_t title_height, int32_t step) {
    Rows rows;
    rows.lines = lines;
    while (rows.fit > 1 &&
           !FitsAcross(PlaceBox(display::TextWidthOfChars(rows.fit), 0, title_height, step))) {
        --rows.fit;
    }
    rows.max_rows = 255 * 2;
    while (rows.max_rows > 1 && !FitsDown(PlaceBox(0, rows.max_rows, title_height, step))) {
        --rows.max_rows;
    }
    ForEachRow(rows, [&rows](uint16_t, std::string_view piece) {
        ++rows.count;
        rows.longest = std::max(rows.longest, uint8_t(piece.size()));
    });
    return rows;
}

enum class BoxKind : uint8_t { Message, Question, Choice };

// A short title is widened with spaces so that the window is never
// narrower than the title's minimum plus its margins. Leaves the title
// measured: its extent is the text unit's current one.
void WidenTitle(common::ShortText& title, int32_t min_width) {
    const display::TextExtentBox& extent = display::Text().TextExtent;
    display::MeasureText(title);
    while (title.length() < kTitleMax && extent.ExtentWidth < min_width) {
        title.Append(' ');
        display::MeasureText(title);
    }
}

// The lines are placed by their top-left corners whatever alignment the
// caller's style has.
void DrawRows(const Rows& rows, const Window& window, int32_t step) {
    display::TextState& style = display::Text();
    const uint8_t align_h = style.TextAlignH, align_v = style.TextAlignV;
    style.TextAlignH = display::kAlignLeft;
    style.TextAlignV = display::kAlignTop;
    ForEachRow(rows, [&window, step](uint16_t i, std::string_view piece) {
        display::DrawText(Coordinate(int32_t(window.x) + 5),
                          Coordinate(int32_t(window.clientTop) + 5 + int32_t(i) * step),
                          kLineColour, display::kDrawCopy, piece);
    });
    style.TextAlignH = align_h;
    style.TextAlignV = align_v;
}

// A message has one button (yes stands for its confirm button); a question
// has yes and no; a choice has its own, left to right.
struct BoxButtons {
    Button yes, no;
    Button choice[kMaxChoices];
    std::span<const BoxChoice> choices;
};

constexpr int32_t kChoiceGap = 12;

int32_t ChoiceButtonWidth(const BoxChoice& choice) {
    display::MeasureText(choice.label);
    return display::Text().TextExtent.ExtentWidth + 6;
}

// The width the buttons of a choice need side by side, in the dialog font.
int32_t ChoiceButtonsWidth(std::span<const BoxChoice> choices) {
    const display::SavedTextStyle style = display::SaveTextStyle();
    SelectDialogFont();
    int32_t width = kChoiceGap * int32_t(choices.size() - 1);
    for (const BoxChoice& choice : choices) width += ChoiceButtonWidth(choice);
    display::RestoreSavedTextStyle(style);
    return width;
}

// The choice's buttons centred in the window, kChoiceGap apart.
void PlaceChoiceButtons(const Window& window, int16_t button_y, BoxButtons& buttons) {
    int32_t x = int32_t(window.x) + (window.width - ChoiceButtonsWidth(buttons.choices)) / 2;
    for (size_t i = 0; i < buttons.choices.size(); ++i) {
        const BoxChoice& choice = buttons.choices[i];
        const int32_t width = ChoiceButtonWidth(choice);
        InitButton(Coordinate(x), button_y, choice.label, choice.hint, kBoxButtonExtra,
                   buttons.choice[i]);
        x += width + kChoiceGap;
    }
}

void PlaceButtons(const Window& window, BoxKind kind, BoxButtons& buttons) {
    const int16_t button_y = Coordinate(int32_t(window.y) + window.height - 23);
    if (kind == BoxKind::Choice) {
        PlaceChoiceButtons(window, button_y, buttons);
    } else if (kind == BoxKind::Message) {
        InitButton(Coordinate(int32_t(window.x) + window.width / 2 - 27), button_y,
                   GetText(kMessageConfirmLabel), GetText(kMessageConfirmHint), kBoxButtonExtra,
                   buttons.yes);
    } else {
        InitButton(Coordinate(int32_t(window.x) + window.width / 5), button_y, GetText(kYesLabel),
                   GetText(kYesHint), kBoxButtonExtra, buttons.yes);
        InitButton(Coordinate(int32_t(window.x) + window.width - window.width / 5 - 45), button_y,
                   GetText(kNoLabel), GetText(kNoHint), kBoxButtonExtra, buttons.no);
    }
}

// Polls until the box is answered; true for yes. A message is confirmed by
// its button, Space, Enter or its key letter; a question takes its buttons,
// Enter or the yes letter for yes, Esc or the no letter for no.
bool WaitForAnswer(bool message, BoxButtons& buttons) {
    for (;;) {
        input::WaitForRelease();
        input::WaitForInput();
        PollButton(buttons.yes);
        if (!message) PollButton(buttons.no);
        const uint8_t c = ReadBoxChar();
        if (message) {
            if (buttons.yes.Pressed == 1 || c == input::kKeySpace || c == input::kKeyEnter ||
                IsKeyLetter(c, kMessageConfirmKey)) {
                return true;
            }
        } else if (buttons.yes.Pressed == 1 || buttons.no.Pressed == 1) {
            return buttons.yes.Pressed == 1;
        } else if (c == input::kKeyEnter || IsKeyLetter(c, kYesKey)) {
            return true;
        } else if (c == input::kKeyEsc || IsKeyLetter(c, kNoKey)) {
            return false;
        }
    }
}

// Polls until one of the choice's answers is given: its button, its key
// letter, Enter for the first or Esc for the last.
int WaitForChoice(BoxButtons& buttons) {
    const int last = int(buttons.choices.size()) - 1;
    for (;;) {
        input::WaitForRelease();
        input::WaitForInput();
        for (int i = 0; i <= last; ++i) {
            PollButton(buttons.choice[i]);
            if (buttons.choice[i].Pressed == 1) return i;
        }
        const uint8_t c = ReadBoxChar();
        if (c == input::kKeyEnter) return 0;
        if (c == input::kKeyEsc) return last;
        const uint8_t raised = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
        for (int i = 0; i <= last; ++i) {
            if (c != 0 && buttons.choices[i].key == raised) return i;
        }
    }
}

// The shared layout and loop of the boxes: 1 when the answer is yes (a
// confirmed message answers yes), 0 for no; a choice's answer by its index.
int RunBox(std::string_view text, BoxKind kind, std::span<const BoxChoice> choices = {}) {
    if (text.empty()) return 0;
    const bool message = kind == BoxKind::Message;
    const bool own_font = DialogsUseDefaultFont();
    display::SavedTextStyle dialog_style;
    if (own_font) {
        dialog_style = display::SaveTextStyle();
        SelectDialogFont();
    }

    common::ShortText title, body;
    if (!TakeTitle(text, title, body)) {
        title = GetText(message ? kMessageTitle : kQuestionTitle);
        body.Assign(text);
    }
    common::TextLine* lines = nullptr;
    common::WrapText(lines, body, kWrapWidth);

    const int32_t buttons_width = kind == BoxKind::Choice ? ChoiceButtonsWidth(choices) + 10 : 0;
    WidenTitle(title,
               message ? kMessageTitleMinWidth : std::max(kQuestionTitleMinWidth, buttons_width));
    const display::TextExtentBox& extent = display::Text().TextExtent;
    const int32_t title_width = extent.ExtentWidth, title_height = extent.ExtentHeight;
    const int32_t step = display::TextHeight() + 2;
    const Rows rows = LayOutRows(lines, title_height, step);

    const int32_t w =
        std::max({display::TextWidthOfChars(rows.longest), title_width, buttons_width});
    const BoxPlace place = PlaceBox(w, rows.count, title_height, step);
    Window window;
    OpenWindow(Coordinate(place.x), Coordinate(place.y), Extent(place.width), Extent(place.height),
               title, window);
    DrawRows(rows, window, step);

    const display::SavedTextStyle button_style = display::SaveTextStyle();
    SelectDialogFont();
    BoxButtons buttons;
    buttons.choices = choices;
    PlaceButtons(window, kind, buttons);
    input::ShowPointer();
    const int answer = kind == BoxKind::Choice           ? WaitForChoice(buttons)
                       : WaitForAnswer(message, buttons) ? 1
                                                         : 0;

    display::RestoreSavedTextStyle(button_style);
    CloseWindow(window);
    common::FreeLines(lines);
    if (own_font) display::RestoreSavedTextStyle(dialog_style);
    input::WaitForRelease();
    return answer;
}

// Waits until no mouse button is down. Unlike WaitForRelease it keeps the
// waiting keys: the user may type ahead of the input box, and the field
// puts the arrow characters of Alt with an arrow key into the keyboard
// buffer for its next poll.
void WaitForButtonsUp() {
    do {
        input::PollMouse();
    } while (input::MouseButtons() != 0);
}

// The field's length: what the caller asks, at most what a field holds and
// what fits across the screen, so the window never reaches past it.
uint8_t FieldLength(uint8_t asked) {
    const int32_t advance = std::max<int32_t>(display::Text().TextAdvance, 1);
    const int32_t fits = (int32_t(display::Display().ScreenMaxX) - 10) / advance;
    return uint8_t(std::clamp<int32_t>(std::min<int32_t>(asked, kFieldTextMax), 0,
                                       std::max<int32_t>(fits, 0)));
}

struct InputControls {
    EditField field;
    Button confirm, cancel;
};

// The buttons in the dialog font, below the field; the caller's style is
// back in effect afterwards.
void PlaceInputButtons(const Window& window, const display::SavedTextStyle& field_style,
                       InputControls& controls) {
    SelectDialogFont();
    const int16_t button_y = Coordinate(int32_t(window.y) + window.height - 20);
    InitButton(Coordinate(int32_t(WindowRight(window)) - 102), button_y,
               GetText(kInputConfirmLabel), GetText(kInputConfirmHint), kInputButtonExtra,
               controls.confirm);
    InitButton(Coordinate(int32_t(ButtonRight(controls.confirm)) + 6), button_y,
               GetText(kInputCancelLabel), GetText(kInputCancelHint), kInputButtonExtra,
               controls.cancel);
    display::PeekSavedTextStyle(field_style);
}

// While the field has the input it takes the keys itself and reports Enter
// and Esc as its states; the box reads keys only after Tab or a click
// outside the field. True when the box was confirmed, false when cancelled.
bool WaitForInputAnswer(const display::SavedTextStyle& field_style, InputControls& controls) {
    EditField& field = controls.field;
    input::WaitForRelease();
    for (;;) {
        input::WaitForInput();
        PollEditField(field);
        SelectDialogFont();
        PollButton(controls.confirm);
        PollButton(controls.cancel);
        display::PeekSavedTextStyle(field_style);
        const bool field_has_input = field.state == kFieldEditing || field.state == kFieldCancelled;
        const uint8_t c = field_has_input ? 0 : ReadBoxChar();
        const bool confirmed = controls.confirm.Pressed == 1 || field.state == kFieldConfirmed ||
                               c == input::kKeyEnter;
        const bool cancelled =
            controls.cancel.Pressed == 1 || field.state == kFieldCancelled || c == input::kKeyEsc;
        WaitForButtonsUp();
        if (confirmed || cancelled) return confirmed;
    }
}

}  // namespace

void ShowMessage(std::string_view text) { RunBox(text, BoxKind::Message); }

bool AskQuestion(std::string_view text) { return RunBox(text, BoxKind::Question) == 1; }

int AskChoice(std::string_view text, std::span<const BoxChoice> choices) {
    if (choices.empty() || choices.size() > size_t(kMaxChoices)) return -1;
    return RunBox(text, BoxKind::Choice, choices);
}

void InputBox(common::ShortText& result, std::string_view prompt, uint8_t maxLen,
              std::string_view initial, bool fileNameFilter) {
    // Both texts may live in result itself, which is written at the end.
    common::ShortText title(prompt.substr(0, kPromptMax));
    const common::ShortText initial_text(initial);
    DialogCancelled() = false;
    display::TextState& text = display::Text();
    const uint8_t markup = text.TextMarkupMode;
    text.TextMarkupMode = display::kMarkupLiteral;
    if (title.empty()) title = GetText(kInputPrompt);

    const bool own_font = DialogsUseDefaultFont();
    display::SavedTextStyle dialog_style;
    if (own_font) {
        dialog_style = display::SaveTextStyle();
        SelectDialogFont();
    }

    while (title.length() < kPromptMax &&
           display::TextWidthOfChars(title.length()) < kPromptMinWidth) {
        title.Append(' ');
    }
    const uint8_t max_len = FieldLength(maxLen);
    const uint8_t n = std::max(title.length(), max_len);

    const display::DisplayState& d = display::Display();
    Window window;
    OpenWindow(Coordinate(d.ScreenMaxX / 2 - (display::TextWidthOfChars(n) / 2 + 5)),
               Coordinate(d.ScreenMaxY / 2 - 30), Extent(int32_t(n) * text.TextAdvance + 10),
               Extent(2 * display::TextHeight() + 35), title, window);
    InputControls controls;
    InitEditField(Coordinate(int32_t(window.x) + 2), Coordinate(int32_t(window.clientTop) + 3),
                  max_len, initial_text, true, fileNameFilter, controls.field);

    const display::SavedTextStyle field_style = display::SaveTextStyle();
    PlaceInputButtons(window, field_style, controls);
    const bool confirmed = WaitForInputAnswer(field_style, controls);

    display::RestoreSavedTextStyle(field_style);
    if (confirmed) {
        result = controls.field.text;
    } else {
        result = initial_text;
        DialogCancelled() = true;
    }
    CloseWindow(window);
    if (own_font) display::RestoreSavedTextStyle(dialog_style);
    text.TextMarkupMode = markup;
}

}  // namespace toolkit
