// The keyboard unit: key codes and the replaceable key routines. Every
// caller goes through the hooks, so another input source can be put in.
#pragma once

#include <cstdint>
#include <string_view>

namespace input {

// A key that gives a character yields its code 1..255; an extended key
// yields 256 + its scan code.
using KeyCode = uint16_t;
// Keys that give a control character.
inline constexpr KeyCode kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyCtrlN = 14,
                         kKeyCtrlY = 25, kKeyCtrlZ = 26, kKeyEsc = 27, kKeySpace = 32;
// Extended keys: 256 + the scan code.
inline constexpr KeyCode kKeyShiftTab = 256 + 0x0F, kKeyAltEnter = 256 + 0x1C, kKeyF1 = 256 + 0x3B,
                         kKeyF2 = 256 + 0x3C, kKeyF3 = 256 + 0x3D, kKeyHome = 256 + 0x47,
                         kKeyUp = 256 + 0x48, kKeyPgUp = 256 + 0x49, kKeyLeft = 256 + 0x4B,
                         kKeyRight = 256 + 0x4D, kKeyEnd = 256 + 0x4F, kKeyDown = 256 + 0x50,
                         kKeyPgDn = 256 + 0x51, kKeyIns = 256 + 0x52, kKeyDel = 256 + 0x53,
                         kKeyMenu = 256 + 0xB8;
// Extended keys with Alt or Ctrl.
inline constexpr KeyCode kKeyCtrlDel = 256 + 0x93, kKeyAltUp = 256 + 0x98, kKeyAltLeft = 256 + 0x9B,
                         kKeyAltRight = 256 + 0x9D, kKeyAltDown = 256 + 0xA0;
// The cursor keys with Ctrl, as the BIOS reports them.
inline constexpr KeyCode kKeyCtrlLeft = 256 + 0x73, kKeyCtrlRight = 256 + 0x74,
                         kKeyCtrlUp = 256 + 0x8D, kKeyCtrlDown = 256 + 0x91;

struct KeyboardHooks {
    bool (*KeyPressed)() = nullptr;   // a character is waiting; consumes nothing
    uint8_t (*ReadChar)() = nullptr;  // next byte, waiting; 0 then scan code for extended keys
    void (*StuffKeys)(std::string_view text) = nullptr;  // as if typed
    void (*FlushKeys)() = nullptr;                       // empties the type-ahead buffer
};
namespace detail {
// The hooks themselves, in the header so that the calls below reach them
// without a function call: they run at every poll. Reach them as Keys().
inline KeyboardHooks keyboard_hooks;
}  // namespace detail

// The unit's hooks; a caller may put another routine in any of them.
inline KeyboardHooks& Keys() { return detail::keyboard_hooks; }

// Installs the default hooks (DOS input status, raw input, BIOS store
// keystroke, DOS flush).
void KeyboardInit();

inline bool KeyPressed() { return Keys().KeyPressed(); }
inline uint8_t ReadChar() { return Keys().ReadChar(); }
inline void StuffKeys(std::string_view text) { Keys().StuffKeys(text); }
inline void FlushKeys() { Keys().FlushKeys(); }

// ReadChar, and 256 + a second ReadChar after a 0 byte. Waits.
KeyCode ReadKey();
// The BIOS shift flags AND 3: bit 0 right Shift, bit 1 left Shift.
uint16_t ShiftState();

}  // namespace input
