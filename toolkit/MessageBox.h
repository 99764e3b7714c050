// The three modal boxes every part of the system talks to the user with:
// a message with one confirm button, a yes/no question, and a box that
// asks for one line of text. Each centres itself on the screen in a window
// sized to its content, takes its fixed wording (default titles, button
// labels and hints, key letters) from the text table, gives the mouse and
// the keyboard the same powers, and leaves the screen as it found it.
//
// Message texts: a leading "%%n" ... "%%N" gives the box its title (at most
// 50 characters; the "%%N" must have at least one character after it), and
// "|" starts a new line; otherwise lines are broken at spaces after about
// 50 characters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/ShortText.h"

namespace toolkit {

// Returns when the user has confirmed (the button, Enter, space or the
// confirm letter); does nothing for an empty text.
void ShowMessage(std::string_view text);
// True for yes (the button, Enter or the yes letter), false for no (the
// button, Esc or the no letter); false at once, with no box, for an empty
// text.
bool AskQuestion(std::string_view text);
// One answer of a box with several: its button's label and hint, and the
// letter (upper case) that gives it from the keyboard.
struct BoxChoice {
    std::string_view label, hint;
    uint8_t key = 0;
};
inline constexpr int kMaxChoices = 3;
// A question with one to three answers, their buttons from left to right:
// a button, its letter, Enter for the first or Esc for the last gives the
// answer's index; -1 at once, with no box, for no answers or too many.
int AskChoice(std::string_view text, std::span<const BoxChoice> choices);
// Asks for a line of text of at most maxLen characters, the prompt as the
// title (text 16 when empty). On confirm, result is the edited text; on
// cancel, result is initial and DialogCancelled is true (it is cleared when
// the box opens).
void InputBox(common::ShortText& result, std::string_view prompt, uint8_t maxLen,
              std::string_view initial, bool fileNameFilter);

}  // namespace toolkit
