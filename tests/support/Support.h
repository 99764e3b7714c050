// Helpers shared by the tests: running the real executable, reading its
// screenshots and comparing them with golden images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/IndexedPng.h"

namespace support {

// A fresh, empty directory of its own under the system's temporary
// directory, removed with everything in it (whatever its permissions) when
// the record goes; a fixture
// holds one as a member. The test program stops when none can be made.
struct TempDir {
    explicit TempDir(std::string_view prefix = "zuvrol-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // NAME inside the directory.
    std::string Path(std::string_view name) const { return path + "/" + std::string(name); }

    std::string path;  // absolute
};

struct RunResult {
    int exit_code = -1;  // -1 when the process did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string out, err;
    std::string dir;                // the run's working directory (HOME and XDG_CONFIG_HOME too)
    std::shared_ptr<void> cleanup;  // removes dir when the last copy goes
    std::string Path(std::string_view name) const { return dir + "/" + std::string(name); }
};

// Runs the zuvrol executable with exactly these arguments in a fresh
// temporary directory, with standard input empty. env adds NAME=VALUE
// entries; prepare, when given, gets the directory first to put files in.
// A run that hangs is killed after two minutes.
RunResult RunExecutable(const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {},
                        const std::function<void(const std::string& dir)>& prepare = {});
// Runs it again in the directory of an earlier run (HOME and configuration
// there too), as the next start over what the earlier one left; the
// directory goes when the last result that names it does.
RunResult RunExecutableAgain(const RunResult& earlier, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {});
// Runs zuvrol --convert with these arguments in a fresh directory holding
// the files (NAME and its bytes).
RunResult RunConvert(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                     const std::vector<std::string>& env = {});
// Runs the editor headless ("--headless --script script.txt", then
// options, then "--" and parameters) with the script written first; a run
// that does not exit 0 is a test failure.
RunResult RunEditorScript(const std::string& script, const std::vector<std::string>& options,
                          const std::vector<std::string>& parameters,
                          const std::function<void(const std::string& dir)>& prepare = {});
// The same with these files in the directory (NAME and its bytes; no bytes
// make NAME a directory).
RunResult RunEditorFiles(const std::string& script, const std::vector<std::string>& parameters,
                         const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
// Runs it headless: writes the script text to script.txt in the run's
// directory and passes "--headless --script script.txt" before args.
RunResult RunProgram(const std::vector<std::string>& args, std::string_view script);

// A copy of the program (the launcher, the editor and the data files, laid
// out as an installation) under dir, for a run as another user, who may not
// reach the build tree (a checkout in a directory only its owner enters).
// Returns the launcher's path; everything is readable and executable by all.
std::string InstallCopyFor(const std::string& dir);

// Runs another program (command[0] from PATH unless it holds a "/") in the
// existing directory dir, which is also its HOME and XDG_CONFIG_HOME, with
// standard input empty; the directory stays.
RunResult RunCommand(const std::vector<std::string>& command, const std::string& dir,
                     const std::vector<std::string>& env = {});
// Whether a program of that name is on PATH (checkers a test may skip).
bool HaveCommand(const std::string& name);

// The sorted names of a directory's entries, hidden ones included, but a
// run's captured output (.stdout, .stderr); none when it does not exist.
std::vector<std::string> DirectoryNames(const std::string& dir);
// The whole of a file, "" when it cannot be read.
std::string ReadText(const std::string& path);
// Writes the file, making its directories first.
void WriteText(const std::string& path, const std::string& text);

// Reads an indexed PNG; a failure is a test failure and an empty image.
host::Picture ReadIndexedPng(const std::string& path);

// Compares decoded indices (and size) with tests/golden/NAME.png. On a
// mismatch, or when the golden is missing, writes NAME-ACTUAL.png next to
// it and fails.
::testing::AssertionResult MatchesGolden(const std::string& name, const host::Picture& actual);

}  // namespace support
