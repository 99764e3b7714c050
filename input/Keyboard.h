// The keyboard unit: key codes and the replaceable key routines. Every
// caller goes through the hooks, so another input source can be put in.
#pragma once

#include <cstdint>
#include <string_view>

namespace input {

// A key that gives a character yields its code 1..255; an extended key
// yields 256 + its scan code.
using KeyCode = uint16_t;
inline constexpr KeyCode kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32, kKeyF2 = 316,
                         kKeyF3 = 317, kKeyUp = 328, kKeyLeft = 331, kKeyRight = 333,
                         kKeyDown = 336;
// The cursor keys with Ctrl, as the BIOS reports them.
inline constexpr KeyCode kKeyCtrlLeft = 256 + 0x73, kKeyCtrlRight = 256 + 0x74,
                         kKeyCtrlUp = 256 + 0x8D, kKeyCtrlDown = 256 + 0x91;

struct KeyboardHooks {
    bool (*KeyPressed)() = nullptr;        // a character is waiting; consumes nothing
    uint8_t (*ReadChar)() = nullptr;       // next byte, waiting; 0 then scan code for extended keys
    void (*StuffKeys)(std::string_view text) = nullptr;  // as if typed
    void (*FlushKeys)() = nullptr;         // empties the type-ahead buffer
};
extern KeyboardHooks Keys;

// Installs the default hooks (DOS input status, raw input, BIOS store
// keystroke, DOS flush).
void KeyboardInit();

inline bool KeyPressed() { return Keys.KeyPressed(); }
inline uint8_t ReadChar() { return Keys.ReadChar(); }
inline void StuffKeys(std::string_view text) { Keys.StuffKeys(text); }
inline void FlushKeys() { Keys.FlushKeys(); }

// ReadChar, and 256 + a second ReadChar after a 0 byte. Waits.
KeyCode ReadKey();
// The BIOS shift flags AND 3: bit 0 right Shift, bit 1 left Shift.
uint16_t ShiftState();

}  // namespace input
