// The keyboard: the BIOS type-ahead buffer (16 slots, 15 usable) of
// character and scan code pairs, the shift flags at 0040:0017, and the DOS
// console input functions built on them:
//   int 16h 05h  store keystroke (a full buffer drops the key)
//   int 21h 0Bh  input status, a poll
//   int 21h 07h  raw input, waits (polling the host); an extended key (char
//                0, or E0h with a non-zero scan code) gives 0, then the scan
//                code. A host that stores the character E0h (Ó) passes scan
//                code 0, as the BIOS does for a character typed by its code.
//   int 21h 0Ch  flush the buffer
#pragma once

#include <cstdint>

namespace platform {

bool BiosStoreKeystroke(uint8_t character, uint8_t scan_code);
uint16_t BiosShiftFlags();  // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt

bool DosInputStatus();  // true when a character is waiting
uint8_t DosRawInput();  // waits
void DosFlushInput();

// Power-on state: empty buffer, no shift key down.
void KeyboardReset();

// Host side. Shift flag bits as in BiosShiftFlags. KeyboardBufferedCount is
// the number of keystrokes in the BIOS buffer (0..15).
inline constexpr uint16_t kShiftRight = 0x01, kShiftLeft = 0x02, kCtrl = 0x04, kAlt = 0x08;
void KeyboardHostSetShift(uint16_t flags);
int KeyboardBufferedCount();

}  // namespace platform
