// The parts of starting the machine that depend on the Linux process: where
// the data files are, and the signals that end the program.
#pragma once

namespace host {

// The data files come from the build tree when run from it, else from the
// installed data directory, else from <executable dir>/../share/zuvrol (a
// moved installation).
void SetDataDirectories();
// SIGINT and SIGTERM end the program at its next poll, through its exit
// chain, as closing the window does.
void InstallSignalHandlers();

}  // namespace host
