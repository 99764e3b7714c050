// Drives the real polled loops of the program in-process, as a user would:
// a script in the headless host's format is played into the machine at the
// program's polls with the headless pacing, while the test calls a dialog
// or control function directly and checks what it returned.
//
// A script that runs out while the program still waits for input would hang
// the test; the driver then reports the line it stopped after and ends the
// process with a failing exit code, so a ctest run marks the test failed.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace support {

// Called with a script line's number just before the first step of that
// line is applied, so a test can look at the screen the user sees then
// (a button held down, a hint open).
using BeforeLine = std::function<void(int line)>;

// Parses the script and installs the poll hook, keeping the host's exit
// hook. Call it after platform::MachineReset and before the call that
// polls. Replaces any script installed before. A parse error fails the
// test and returns false; the program's next wait then ends the process
// as a used-up script does, rather than hang.
bool DriveScript(std::string_view script, BeforeLine before_line = {});
// Steps of the script not yet delivered.
size_t ScriptStepsLeft();
// Removes the poll hook (the machine then polls with no host again); the
// exit hook stays.
void StopScript();

}  // namespace support
