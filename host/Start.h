// The parts of starting the machine that depend on the Linux process: where
// the data files are, and the signals that end the program.
#pragma once

namespace host {

// The data files come from the build tree's data directory for the
// executable the build made, else from <executable dir>/../share/zuvrol (an
// installation at any prefix, also after it was moved).
void SetDataDirectories();
// One line on stderr for each data file the program will not find, naming
// the places looked in. Call it after MachineReset and SetDataDirectories.
void ReportMissingDataFiles();
// SIGINT and SIGTERM end the program at its next poll, through its exit
// chain, as closing the window does. SIGXFSZ is ignored, so a write over
// the file-size limit is a write error.
void InstallSignalHandlers();

}  // namespace host
