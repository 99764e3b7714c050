// Keystrokes as the BIOS stores them: a character and a scan code. The
// script names keys ("Shift+F1", "Ctrl+a", "Esc", "ř"), the window delivers
// SDL key events; both become the pair an IBM enhanced keyboard with the
// US layout would put into the type-ahead buffer. Characters outside ASCII
// come as code page 852 bytes with scan code 0, as typed through a national
// keyboard driver's dead keys or the Alt+number pad.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <string_view>

namespace host {

struct KeyStroke {
    uint8_t character = 0;
    uint8_t scan_code = 0;
};

// Modifier bits of a keystroke (not the BIOS shift flags).
inline constexpr uint8_t kWithShift = 1, kWithCtrl = 2, kWithAlt = 4;

// A parsed script key: either a named key or one character, with modifiers.
struct KeyName {
    int named = -1;          // index into the named keys, -1 for a character
    char32_t character = 0;  // Unicode, when named == -1
    uint8_t modifiers = 0;
};

// "Enter", "F5", "Ctrl+Left", "a", "Alt+x", "+", "Ctrl++", "ž". Key names
// and modifier words ignore case; a single character stands for itself.
bool ParseKeyName(std::string_view text, KeyName* out);
// The BIOS pair of a parsed key; false when the keyboard has no such
// combination (Ctrl+1, Alt+ř) or the character has no code page 852 form.
bool KeyStrokeOf(const KeyName& key, KeyStroke* out);
// One typed character without modifiers (what a "type" line delivers).
bool CharacterStroke(char32_t character, KeyStroke* out);

// The SDL scan code of a named key (for tests driving the real window).
SDL_Scancode NamedKeySdlScancode(int named);
// The SDL scan code of the US key that types an ASCII character, and
// whether Shift is needed; SDL_SCANCODE_UNKNOWN for other characters.
SDL_Scancode CharacterSdlScancode(char32_t character, bool* shifted);

// A key press in the window. Non-character keys, and character keys with
// Ctrl or Alt, give their pair at once (*wants_text false). A character key
// without them gives only its scan code: the character comes with the text
// event that follows, so every keyboard layout types what it shows.
// letter is the layout's key symbol when it is an ASCII letter, else 0, so
// Ctrl+Z is Ctrl+Z on a German or Czech layout too.
bool SdlKeyStroke(SDL_Scancode scancode, char letter, uint8_t modifiers, bool num_lock,
                  KeyStroke* out, bool* wants_text);

}  // namespace host
