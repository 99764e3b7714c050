// The BIOS keyboard buffer and the DOS console input built on it.
//
// The BIOS keeps 16 two-byte slots in a ring with a head (next to read) and
// a tail (next to write); head = tail means empty, so one slot always stays
// unused and at most 15 keystrokes wait. DOS raw input returns the
// character of the next keystroke; for an extended key it returns 0 and
// keeps the scan code for the next call. Flushing (0Ch) discards that kept
// scan code as well, so a key typed before a flush cannot complete later.
#include "platform/KeyboardBios.h"

#include "platform/Dos.h"
#include "platform/Host.h"

namespace platform {
namespace {

constexpr int kSlots = 16;

struct Keystroke {
    uint8_t character = 0, scan_code = 0;
};

struct KeyboardState {
    Keystroke slots[kSlots];
    int head = 0, tail = 0;
    int pending_scan = -1;  // second byte of an extended key for 07h
    uint16_t shift = 0;
};
KeyboardState keyboard;

bool Empty() { return keyboard.head == keyboard.tail; }

}  // namespace

void KeyboardReset() { keyboard = KeyboardState{}; }

bool BiosStoreKeystroke(uint8_t character, uint8_t scan_code) {
    const int next = (keyboard.tail + 1) % kSlots;
    if (next == keyboard.head) return false;
    keyboard.slots[keyboard.tail] = {character, scan_code};
    keyboard.tail = next;
    return true;
}

uint16_t BiosShiftFlags() { return keyboard.shift; }

bool DosInputStatus() {
    HostPoll(PollKind::KeyStatus);
    return keyboard.pending_scan >= 0 || !Empty();
}

uint8_t DosRawInput() {
    if (keyboard.pending_scan >= 0) {
        const auto scan = uint8_t(keyboard.pending_scan);
        keyboard.pending_scan = -1;
        return scan;
    }
    while (Empty()) {
        // With no host nothing can ever be typed: rather than hang, the run
        // ends as a headless run does when its input is used up.
        if (GetHostHooks().poll == nullptr) DosTerminate(0);
        HostPoll(PollKind::RawKey);
    }
    const Keystroke key = keyboard.slots[keyboard.head];
    keyboard.head = (keyboard.head + 1) % kSlots;
    const bool extended = key.character == 0 || (key.character == 0xE0 && key.scan_code != 0);
    if (!extended) return key.character;
    keyboard.pending_scan = key.scan_code;
    return 0;
}

void DosFlushInput() {
    keyboard.head = keyboard.tail = 0;
    keyboard.pending_scan = -1;
}

void KeyboardHostSetShift(uint16_t flags) { keyboard.shift = flags; }

int KeyboardBufferedCount() { return (keyboard.tail - keyboard.head + kSlots) % kSlots; }

}  // namespace platform
