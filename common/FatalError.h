// The fatal error screen: plain text on the console through DOS character
// output and an answer read with the raw key routine, so it works before the
// graphics mode exists and after it failed. It neither needs nor changes the
// display.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

// How FatalError ends; a mode above kFatalAsk is taken as kFatalAsk.
inline constexpr uint8_t kFatalExit = 0;      // any key ends the program (exit code 0)
inline constexpr uint8_t kFatalContinue = 1;  // any key returns
inline constexpr uint8_t kFatalAsk = 2;       // Y returns, N ends the program (exit code 0)

// Shows " Error!", the text and the prompt of the mode; returns only in
// mode 1 and mode 2 answered Y. Keys typed before are discarded.
void FatalError(std::string_view text, uint8_t mode);
// Writes the characters one by one through DOS display output.
void ConsoleWrite(std::string_view text);

// The key routines the console questions (this screen and the display's
// refresh-rate question) read their answers with. Until KeyboardInit points
// them at the keyboard unit's hooks they are empty and the DOS console
// answers directly, so an error before the keyboard unit starts can still be
// answered, and a substituted input source answers these questions too.
struct ConsoleKeyHooks {
    void (*FlushKeys)() = nullptr;
    uint8_t (*ReadChar)() = nullptr;
};
ConsoleKeyHooks& ConsoleKeys();

void ConsoleFlushKeys();
// The next byte, waiting; an extended key gives 0 and then its scan code.
uint8_t ConsoleReadChar();

}  // namespace common
