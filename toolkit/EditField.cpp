// The text entry field.
#include "toolkit/EditField.h"

#include <algorithm>

#include "display/Display.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"

namespace toolkit {
namespace {

constexpr uint8_t kBoxLight = 8, kBoxDark = 28, kBoxFill = 15;
constexpr uint8_t kTextColour = 0, kCaretColour = 16;
constexpr uint8_t kSelectedText = 15, kSelectedBack = 1;

// The arrow characters of the code page's graphic set.
constexpr char kArrowUp = 24, kArrowDown = 25, kArrowRight = 26, kArrowLeft = 27;

int16_t Coordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
int16_t Right(const EditField& f) { return Coordinate(int32_t(f.x) + f.width); }
int16_t Bottom(const EditField& f) { return Coordinate(int32_t(f.y) + f.height); }

uint8_t TextLimit(const EditField& f) { return std::min(f.maxLen, kFieldTextMax); }

// Characters DOS does not allow in a file name. The drive and directory
// separators stay allowed, so whole paths can be typed.
bool RefusedInFileName(uint8_t c) {
    switch (c) {
        case ' ':
        case '"':
        case '*':
        case '/':
        case '<':
        case '>':
        case '?':
        case '|':
            return true;
        default:
            return c < 32;
    }
}

void DeleteAt(common::ShortText& text, int16_t position) {
    const std::string_view chars = text.view();
    common::ShortText rest;
    rest.Assign(chars.substr(0, size_t(position)));
    rest.Append(chars.substr(size_t(position) + 1));
    text = rest;
}

// A typed character: it replaces a selected text, else goes in at the
// caret while there is room.
void EnterChar(EditField& f, char c, bool filter) {
    if (filter && f.fileNameFilter && RefusedInFileName(uint8_t(c))) return;
    if (TextLimit(f) == 0) return;
    if (f.cursor == kFieldAllSelected) {
        f.text.Assign(std::string_view(&c, 1));
        f.cursor = 1;
        f.state = kFieldEditing;
        return;
    }
    if (f.text.length() >= TextLimit(f)) return;
    const std::string_view chars = f.text.view();
    common::ShortText longer;
    longer.Assign(chars.substr(0, size_t(f.cursor)));
    longer.Append(c);
    longer.Append(chars.substr(size_t(f.cursor)));
    f.text = longer;
    ++f.cursor;
}

// Del and Ctrl+Del: a selected text goes as a whole, else the character
// right of the caret.
void DeleteRight(EditField& f) {
    if (f.cursor == kFieldAllSelected) {
        f.text.Clear();
        f.cursor = 0;
    } else if (f.cursor < f.text.length()) {
        DeleteAt(f.text, f.cursor);
    }
}

void ExtendedKey(EditField& f, uint8_t scan) {
    const int16_t length = f.text.length();
    switch (input::KeyCode(256 + scan)) {
        case input::kKeyShiftTab:
            f.state = kFieldLeft;
            break;
        case input::kKeyDel:
        case input::kKeyCtrlDel:
            DeleteRight(f);
            break;
        case input::kKeyLeft:
            f.cursor = f.cursor > 0 ? int16_t(f.cursor - 1) : 0;
            break;
        case input::kKeyRight:
            if (f.cursor < length) ++f.cursor;
            break;
        case input::kKeyHome:
            f.cursor = 0;
            break;
        case input::kKeyEnd:
            f.cursor = length;
            break;
        // The left arrow is the Esc character, which the keyboard buffer
        // would hand back as Esc, so it goes in directly; the filter would
        // refuse it, so it is not asked.
        case input::kKeyAltLeft:
            EnterChar(f, kArrowLeft, false);
            break;
        // The other arrows come back through the buffer as typed
        // characters at the next poll, filter included.
        case input::kKeyAltRight:
            input::StuffKeys(std::string_view(&kArrowRight, 1));
            break;
        case input::kKeyAltUp:
            input::StuffKeys(std::string_view(&kArrowUp, 1));
            break;
        case input::kKeyAltDown:
            input::StuffKeys(std::string_view(&kArrowDown, 1));
            break;
        default:
            break;
    }
}

void Key(EditField& f, uint8_t c) {
    switch (c) {
        case 0:
            ExtendedKey(f, input::ReadChar());
            break;
        case input::kKeyEnter:
            f.state = kFieldConfirmed;
            break;
        case input::kKeyEsc:
            f.state = kFieldCancelled;
            f.cursor = kFieldAllSelected;
            f.text = f.savedText;
            break;
        case input::kKeyTab:
            f.state = kFieldLeft;
            break;
        case input::kKeyBackspace:
            if (f.cursor > 0) {
                DeleteAt(f.text, int16_t(f.cursor - 1));
                --f.cursor;
            } else if (f.cursor == kFieldAllSelected) {
                f.text.Clear();
                f.cursor = 0;
            }
            f.state = kFieldEditing;
            break;
        default:
            EnterChar(f, char(c), true);
            break;
    }
}

}  // namespace

void InitEditField(int16_t x, int16_t y, uint8_t maxLen, std::string_view initial, bool active,
                   bool fileNameFilter, EditField& field) {
    field.x = x;
    field.y = y;
    field.maxLen = maxLen;
    field.text.Assign(initial.substr(0, TextLimit(field)));
    field.savedText = field.text;
    field.fileNameFilter = fileNameFilter;
    field.changed = false;
    field.state = active ? kFieldEditing : kFieldIdle;
    field.cursor = kFieldAllSelected;
    DrawEditField(field);
}

void DrawEditField(EditField& field) {
    display::TextState& text = display::Text();
    field.width =
        uint16_t(std::clamp<int32_t>(int32_t(field.maxLen) * text.TextAdvance + 5, 0, UINT16_MAX));
    field.height = uint16_t(std::clamp<int32_t>(display::TextHeight() + 5, 0, UINT16_MAX));

    input::HidePointer();
    // Typed "%%" sequences are shown as typed, never taken as codes; the
    // field places its text by its top-left corner whatever the caller's
    // alignment.
    const uint8_t markup = text.TextMarkupMode;
    const uint8_t align_h = text.TextAlignH, align_v = text.TextAlignV;
    text.TextMarkupMode = display::kMarkupLiteral;
    text.TextAlignH = display::kAlignLeft;
    text.TextAlignV = display::kAlignTop;

    display::BevelBox(field.x, field.y, Right(field), Bottom(field), kBoxLight, kBoxDark, kBoxFill,
                      display::kDrawFilled);
    const int16_t text_x = Coordinate(int32_t(field.x) + 4);
    const int16_t text_y = Coordinate(int32_t(field.y) + 3);
    const bool selected = (field.state == kFieldEditing && field.cursor == kFieldAllSelected) ||
                          field.state == kFieldCancelled;
    if (selected) {
        display::DrawTextField(text_x, text_y, kSelectedText, kSelectedBack, field.text);
    } else {
        display::DrawText(text_x, text_y, kTextColour, display::kDrawCopy, field.text);
        if (field.state == kFieldEditing) {
            const int16_t caret =
                Coordinate(int32_t(field.x) + 3 + int32_t(field.cursor) * text.TextAdvance);
            display::VLine(caret, Coordinate(int32_t(field.y) + 2),
                           Coordinate(int32_t(field.y) + 3 + display::TextHeight()), kCaretColour,
                           display::kDrawCopy);
        }
    }

    text.TextMarkupMode = markup;
    text.TextAlignH = align_h;
    text.TextAlignV = align_v;
    input::ShowPointer();
}

// One poll, on the mouse state the caller last read:
//
//   state before   event                     afterwards
//   1 or 3         press inside the box      1, caret at the character pressed
//   1 or 3         press outside             4 (the key, if any, is the dialog's)
//   1 or 3         key                       by the key table (Enter 2, Esc 3, Tab 4, ...)
//   0, 2 or 4      press inside the box      1, the whole text selected
//   0, 2 or 4      anything else             unchanged; the keyboard is not read
//
// A field in state 3 keeps the input: typing goes on from the restored
// text. Once a key puts a caret into it again it is editing (state 1), so
// it never looks selected while typing would insert.
void PollEditField(EditField& field) {
    const common::ShortText before = field.text;
    const input::MouseState& mouse = input::Mouse();
    const bool pressed = mouse.buttons != 0;
    const bool inside = input::PointerInBox(field.x, field.y, Right(field), Bottom(field));
    if (field.state == kFieldEditing || field.state == kFieldCancelled) {
        if (pressed) {
            if (inside) {
                // The field takes every character to be one advance wide.
                const int32_t advance = std::max<int32_t>(display::Text().TextAdvance, 1);
                const int32_t position = (int32_t(mouse.x) - field.x - 3) / advance;
                field.state = kFieldEditing;
                field.cursor = int16_t(std::clamp<int32_t>(position, 0, field.text.length()));
            } else {
                field.state = kFieldLeft;
            }
            DrawEditField(field);
        }
        const bool has_input = field.state == kFieldEditing || field.state == kFieldCancelled;
        if (has_input && input::KeyPressed()) {
            if (field.cursor > field.text.length()) field.cursor = field.text.length();
            Key(field, input::ReadChar());
            if (field.state == kFieldCancelled && field.cursor != kFieldAllSelected) {
                field.state = kFieldEditing;
            }
            DrawEditField(field);
        }
    } else if (pressed && inside) {
        field.cursor = kFieldAllSelected;
        field.state = kFieldEditing;
        DrawEditField(field);
    }
    if (!(field.text == before)) field.changed = true;
}

}  // namespace toolkit
