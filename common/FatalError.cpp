// The fatal error screen, on the console as the display currently is. It
// reads its answer through the console key hooks, which the keyboard unit
// points at its own, so a test or another input source can answer it;
// before the keyboard unit has installed them, the DOS routines answer
// directly.
#include "common/FatalError.h"

#include "platform/Dos.h"
#include "platform/KeyboardBios.h"

namespace common {
namespace {

constexpr std::string_view kCrLf = "\r\n";

uint8_t AsciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

struct FatalErrorState {
    ConsoleKeyHooks console_keys;
};
FatalErrorState state;

}  // namespace

ConsoleKeyHooks& ConsoleKeys() { return state.console_keys; }

void ConsoleFlushKeys() {
    if (state.console_keys.FlushKeys != nullptr) {
        state.console_keys.FlushKeys();
    } else {
        platform::DosFlushInput();
    }
}

uint8_t ConsoleReadChar() {
    const ConsoleKeyHooks& keys = state.console_keys;
    return keys.ReadChar != nullptr ? keys.ReadChar() : platform::DosRawInput();
}

void ConsoleWrite(std::string_view text) {
    for (const char c : text) platform::DosDisplayOutput(uint8_t(c));
}

void FatalError(std::string_view text, uint8_t mode) {
    if (mode > kFatalAsk) mode = kFatalAsk;
    // Keys typed earlier must not answer the question.
    ConsoleFlushKeys();
    ConsoleWrite(kCrLf);
    ConsoleWrite(" Error!");
    ConsoleWrite(kCrLf);
    ConsoleWrite(text);
    ConsoleWrite(kCrLf);
    ConsoleWrite(kCrLf);

    switch (mode) {
        case kFatalExit:
            ConsoleWrite("       Press any key to exit program.");
            ConsoleReadChar();
            ConsoleWrite(kCrLf);
            platform::DosTerminate(0);
        case kFatalContinue:
            ConsoleWrite("       Press any key to continue.");
            ConsoleReadChar();
            ConsoleWrite(kCrLf);
            break;
        default: {
            ConsoleWrite("       Do you wish to continue? (Y/N)");
            uint8_t answer = 0;
            while (answer != 'Y' && answer != 'N') {
                const uint8_t c = ConsoleReadChar();
                // An extended key arrives as 0 and its scan code; the scan code
                // is no answer (Shift+F6 gives 59h, the code of "Y").
                if (c == 0) {
                    ConsoleReadChar();
                    continue;
                }
                answer = AsciiUpper(c);
            }
            ConsoleWrite(kCrLf);
            if (answer != 'Y') platform::DosTerminate(0);
            break;
        }
    }
    ConsoleFlushKeys();
}

}  // namespace common
