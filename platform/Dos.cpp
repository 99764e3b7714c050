// DOS outside the file system.
//   int 21h 02h   display output: teletype to the text screen (CR, LF, BS,
//                 TAB, BEL handled; other control codes shown as glyphs)
//   PSP 80h       program parameters (here: a list of CP852 texts)
//   int 21h 4Ch   terminate: the runtime's exit routines run first, newest
//                 first; a routine that ends the program again does not run
//                 twice, and the ones still waiting run before the end
// Console output also goes to standard output as UTF-8 so that the error
// screen and the refresh prompt reach a terminal or a log; BEL is silent.
#include "platform/Dos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Cp852.h"
#include "platform/Host.h"
#include "platform/VideoMemory.h"

namespace platform {
namespace {

struct DosState {
    std::vector<std::string> parameters;
    std::vector<ExitRoutine> exit_chain;
    std::string console_line;  // UTF-8 not yet written to standard output
    bool pending_cr = false;   // a CR whose meaning the next byte decides
    bool at_exit_done = false;
};
DosState dos;

const std::string kEmpty;

void ScrollUp() {
    uint16_t* screen = TextScreen();
    std::memmove(screen, screen + kTextColumns, sizeof(uint16_t) * kTextColumns * (kTextRows - 1));
    for (int c = 0; c < kTextColumns; ++c) screen[(kTextRows - 1) * kTextColumns + c] = 0x0720;
}

void LineFeed(TextCursor& cursor) {
    if (cursor.row + 1 < kTextRows) {
        ++cursor.row;
    } else {
        ScrollUp();
    }
}

// Teletype output, as int 10h function 0Eh does it: the character keeps the
// attribute of its cell; writing into the last column wraps to a new line.
void PutOnScreen(uint8_t character) {
    TextCursor& cursor = TextCursorPosition();
    uint16_t* cell = TextScreen() + cursor.row * kTextColumns + cursor.column;
    *cell = uint16_t((*cell & 0xFF00) | character);
    if (++cursor.column == kTextColumns) {
        cursor.column = 0;
        LineFeed(cursor);
    }
}

void AppendUtf8(char32_t code) { platform::EncodeUtf8(code, dos.console_line); }

}  // namespace

void DosFlushConsole() {
    if (dos.pending_cr) {
        dos.console_line.push_back('\r');
        dos.pending_cr = false;
    }
    if (!dos.console_line.empty()) {
        std::fwrite(dos.console_line.data(), 1, dos.console_line.size(), stdout);
        dos.console_line.clear();
    }
    std::fflush(stdout);
}

void DosDisplayOutput(uint8_t character) {
    TextCursor& cursor = TextCursorPosition();
    if (dos.pending_cr && character != '\n') dos.console_line.push_back('\r');
    dos.pending_cr = false;
    switch (character) {
        case '\r':
            cursor.column = 0;
            dos.pending_cr = true;
            break;
        case '\n':
            LineFeed(cursor);
            dos.console_line.push_back('\n');
            DosFlushConsole();
            break;
        case '\b':
            if (cursor.column > 0) --cursor.column;
            dos.console_line.push_back('\b');
            break;
        case '\a':
            break;
        case '\t':
            do {
                PutOnScreen(' ');
            } while (cursor.column % 8 != 0);
            dos.console_line.push_back('\t');
            break;
        default:
            PutOnScreen(character);
            if (character == 0) {
                AppendUtf8(U' ');
            } else {
                AppendUtf8(platform::Cp852GlyphUnicode(character));
            }
            break;
    }
    TouchTextScreen();
}

void DosSetParameters(std::vector<std::string> parameters) {
    dos.parameters = std::move(parameters);
}

int DosParamCount() { return int(dos.parameters.size()); }

const std::string& DosParamStr(int index) {
    if (index < 1 || index > DosParamCount()) return kEmpty;
    return dos.parameters[size_t(index - 1)];
}

void DosAddExitRoutine(ExitRoutine routine) {
    if (routine != nullptr) dos.exit_chain.push_back(routine);
}

void DosRunExitChain() {
    // Each routine leaves the chain before it runs, so an ending started
    // inside it finds only the routines still waiting.
    while (!dos.exit_chain.empty()) {
        const ExitRoutine routine = dos.exit_chain.back();
        dos.exit_chain.pop_back();
        routine();
    }
}

void DosTerminate(uint8_t exit_code) {
    DosRunExitChain();
    if (!dos.at_exit_done) {
        dos.at_exit_done = true;
        if (GetHostHooks().at_exit != nullptr) GetHostHooks().at_exit(exit_code);
    }
    DosFlushConsole();
    std::exit(exit_code);
}

void DosReset() {
    DosFlushConsole();
    dos.parameters.clear();
    dos.exit_chain.clear();
    dos.at_exit_done = false;
}

}  // namespace platform
