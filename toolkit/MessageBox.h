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
// Asks for a line of text of at most maxLen characters, the prompt as the
// title (text 16 when empty). On confirm, result is the edited text; on
// cancel, result is initial and DialogCancelled is true (it is cleared when
// the box opens).
void InputBox(common::ShortText& result, std::string_view prompt, uint8_t maxLen,
              std::string_view initial, bool fileNameFilter);

}  // namespace toolkit
