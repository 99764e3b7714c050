// Drives the real polled loops of the program in-process, as a user would:
// a script in the headless host's format is played into the machine at the
// program's polls with the headless pacing, while the test calls a dialog
// or control function directly and checks what it returned.
//
// A script that runs out while the program still waits for input would hang
// the test; the driver then reports the line it stopped after and ends the
// process with a failing exit code, so a ctest run marks the test failed.
#pragma once

#include <string_view>

namespace support {

// Parses the script (a parse error fails the test at once) and installs the
// poll hook. Call it after platform::MachineReset and before the call that
// polls. Replaces any script installed before.
void DriveScript(std::string_view script);
// Steps of the script not yet delivered.
size_t ScriptStepsLeft();
// Removes the poll hook (the machine then polls with no host again).
void StopScript();

}  // namespace support
