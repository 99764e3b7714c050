// The text entry field: the toolkit's one-line text editor. A sunken white
// box holding up to 100 characters, with a caret, the whole text selected
// on entry, the usual editing keys, an optional filter that refuses the
// characters DOS file names may not hold, and Alt with an arrow key typing
// the arrow characters of the code page.
//
// Like the other controls the field is polled: the dialog's loop calls
// PollEditField once per pass, and the field reports in its state field
// (and in changed) instead of returning anything.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"

namespace toolkit {

// The field's states.
inline constexpr uint8_t kFieldIdle = 0;
inline constexpr uint8_t kFieldEditing = 1;
inline constexpr uint8_t kFieldConfirmed = 2;  // Enter
inline constexpr uint8_t kFieldCancelled = 3;  // Esc: the set-up text is back, selected
inline constexpr uint8_t kFieldLeft = 4;       // Tab, Shift+Tab or a press outside the box

// cursor when the whole text is selected: the next typed character
// replaces it.
inline constexpr int16_t kFieldAllSelected = -1;

// The longest text a field holds, whatever maxLen asks for.
inline constexpr uint8_t kFieldTextMax = 100;

struct EditField {
    bool changed = false;  // set by a poll that changed the text; callers clear it
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;                  // the box covers x .. x + width; recomputed at each draw
    uint16_t height = 0;                 // y .. y + height
    uint8_t maxLen = 0;                  // longest text the user may type (at most 100 take effect)
    int16_t cursor = kFieldAllSelected;  // characters left of the caret, or -1
    common::ShortText text;              // at most 100 characters
    common::ShortText savedText;         // the set-up text, put back by Esc
    bool fileNameFilter = false;
    uint8_t state = kFieldIdle;
};

// Sets the field up with the first maxLen characters of initial (at most
// 100), the whole text selected, state editing when active, else idle;
// then draws it.
void InitEditField(int16_t x, int16_t y, uint8_t maxLen, std::string_view initial, bool active,
                   bool fileNameFilter, EditField& field);
// Sizes the box from maxLen and the current text style, hides the pointer,
// draws box, text and caret, and shows the pointer.
void DrawEditField(EditField& field);
// One poll on the mouse state the caller last read and on at most one key.
void PollEditField(EditField& field);

}  // namespace toolkit
