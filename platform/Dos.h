// DOS (int 21h) outside the file system: console output, program
// parameters, and program termination with the exit-routine chain.
// Files and directories are in DosFiles.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Function 02h: one character to the console (the text screen, and as UTF-8
// to standard output). CR, LF, BS, TAB and BEL act as on DOS; the last row
// scrolls up. Standard output gets LF for CR LF and is written at every LF
// and when the program ends.
void DosDisplayOutput(uint8_t character);
// Writes what standard output has collected since the last LF.
void DosFlushConsole();

// Program parameters in code page 852 (ParamCount / ParamStr, from 1).
void DosSetParameters(std::vector<std::string> parameters);
int DosParamCount();
const std::string& DosParamStr(int index);  // empty outside 1..count

// The exit chain: routines run in reverse order of installation when the
// program ends, whatever ends it.
using ExitRoutine = void (*)();
void DosAddExitRoutine(ExitRoutine routine);
// Runs the exit chain, then the host's at_exit, then ends the process.
[[noreturn]] void DosTerminate(uint8_t exit_code);
// Runs and empties the exit chain without ending the process (tests).
void DosRunExitChain();

// Power-on state: no parameters, an empty exit chain, the console's
// pending output written out.
void DosReset();

}  // namespace platform
