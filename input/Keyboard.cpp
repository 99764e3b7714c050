// The keyboard unit over the DOS console input and the BIOS buffer.
//
// The default hooks are the platform's DOS functions: input status (0Bh),
// raw input without echo (07h), flush (0Ch), and the BIOS store keystroke
// (int 16h 05h) for typing on the user's behalf. Every caller goes through
// Keys, so a test or another input source can stand in for the keyboard.
#include "input/Keyboard.h"

#include "common/FatalError.h"
#include "platform/KeyboardBios.h"

namespace input {
namespace {

bool DefaultKeyPressed() { return platform::DosInputStatus(); }

uint8_t DefaultReadChar() { return platform::DosRawInput(); }

// A full buffer drops the characters that do not fit, as the BIOS does;
// nothing is reported.
void DefaultStuffKeys(std::string_view text) {
    for (const char c : text) platform::BiosStoreKeystroke(uint8_t(c), 0);
}

void DefaultFlushKeys() { platform::DosFlushInput(); }

}  // namespace

void KeyboardInit() {
    KeyboardHooks& keys = Keys();
    keys = KeyboardHooks{};
    keys.KeyPressed = DefaultKeyPressed;
    keys.ReadChar = DefaultReadChar;
    keys.StuffKeys = DefaultStuffKeys;
    keys.FlushKeys = DefaultFlushKeys;
    // The console questions below this unit answer through these hooks, too,
    // also after a caller has put another routine in.
    common::ConsoleKeys().FlushKeys = [] { FlushKeys(); };
    common::ConsoleKeys().ReadChar = [] { return ReadChar(); };
}

KeyCode ReadKey() {
    const uint8_t c = ReadChar();
    if (c != 0) return c;
    return KeyCode(256 + ReadChar());
}

uint16_t ShiftState() { return platform::BiosShiftFlags() & 3; }

}  // namespace input
