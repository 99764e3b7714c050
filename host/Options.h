// The command line of the zuvrol executable:
//   zuvrol [host options] [--] [DOS parameters...]
// Host options begin with "--" ("-h" is "--help"); everything else, and everything after "--",
// is handed to the program as its parameters.
#pragma once

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace host {

enum class MouseMode : unsigned char { Relative, Absolute };

struct HostOptions {
    bool headless = false;
    std::string script;      // --script FILE (headless input)
    std::string screenshot;  // --screenshot FILE.png
    int scale = 2;           // --scale N, the window's initial magnification
    MouseMode mouse = MouseMode::Relative;
    platform::MachineOptions machine;
    std::vector<std::string> parameters;  // UTF-8, as given on the command line
};

enum class ParseOutcome : unsigned char {
    Run,      // options filled, start the machine
    Help,     // --help or -h: the text is in *message, exit code 0
    Version,  // --version: print the version, exit code 0
    Error,    // *message says what is wrong, exit code 2
};

ParseOutcome ParseCommandLine(int argc, const char* const* argv, HostOptions* options,
                              std::string* message);

// The program's parameters as the DOS side sees them: UTF-8 converted to
// code page 852 ('?' for a character it lacks), and a parameter naming an
// existing host file by an absolute or "./"-relative path given as the DOS
// path of that file. Needs the drive table, so call it after MachineReset.
std::vector<std::string> DosParameters(const std::vector<std::string>& parameters);

// UTF-8 to code page 852, '?' for every character code page 852 lacks and
// for every malformed sequence.
std::string Utf8ToCp852(const std::string& text);

}  // namespace host
