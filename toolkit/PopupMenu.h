// The pop-up menu: a small vertical menu opened at a point, from which the
// user picks one entry with the mouse or with Up, Down and Enter.
//
// The whole menu is one text whose entries are separated by "|"; an entry
// that is exactly "-" is an etched separator line and cannot be chosen.
// Entries are numbered 1, 2, 3 ... counting only those that are not
// separators.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolkit {

// The longest entry shown; longer entries show their first 30 characters.
inline constexpr uint8_t kMenuEntryMax = 30;

// Opens the menu with its top-left corner at (x, y), moved as little as
// needed to lie on the screen, and returns the number of the chosen entry,
// or 0 when the user left it without choosing (Esc, a click outside). A
// text of nothing but spaces, "-" and "|" opens no menu and gives 0, and
// so does a heap too small for the entry list.
uint8_t PopupMenu(int16_t x, int16_t y, std::string_view items);

}  // namespace toolkit
