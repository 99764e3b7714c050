// Without an XMS driver the editor keeps its blocks in swap files in a
// private directory of the run. However the run ends - Esc, a script that runs out,
// the fatal error screen answered N, SIGTERM or SIGINT, the window closed -
// it ends with exit code 0 and leaves no "*.$$$" file behind (neither swap
// files nor the configuration file's temporary) and no private directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SwapLikeFiles(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".$$$") == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

struct ExitCase {
    const char* name;
    std::vector<std::string> args;  // before the cursor file; --no-xms is added
    std::vector<std::string> env;
    const char* input;  // written to input.txt
    int signal = 0;     // sent once a swap file exists
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
    std::shared_ptr<support::TempDir> temp;  // removes dir when the last copy goes
    std::string dir;
    int exit_code = -1;
    int signal = 0;
    bool swap_seen = false;
};

// Starts the editor in a fresh directory (also its HOME and configuration
// directory); with a signal, sends it as soon as a swap file shows that the
// editor is up, then waits for the end.
Outcome RunCase(const ExitCase& c) {
    Outcome run;
    run.temp = std::make_shared<support::TempDir>("zuvrol-exit");
    run.dir = run.temp->path;
    std::ofstream(run.dir + "/input.txt") << c.input;
    fs::copy_file(ZUVROL_BUILD_DATA_DIR "/stdsipka.kur", run.dir + "/stdsipka.kur");
    fs::create_directory(run.dir + "/runtime");
    std::vector<std::string> words = {ZUVROL_EXECUTABLE, "--no-xms"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    words.push_back("./stdsipka.kur");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(run.dir.c_str()) != 0) _exit(125);
        setenv("HOME", run.dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", run.dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (run.dir + "/runtime").c_str(), 1);
        for (const std::string& entry : c.env) putenv(strdup(entry.c_str()));
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("stdout.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        alarm(120);  // a hung editor must not hang the suite
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    bool ended = false;
    if (c.signal != 0) {
        // Watch for the first swap file, or the editor ending early.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!run.swap_seen && !ended && std::chrono::steady_clock::now() < deadline) {
            run.swap_seen = !SwapLikeFiles(run.dir).empty();
            ended = !run.swap_seen && waitpid(pid, &status, WNOHANG) == pid;
            if (!run.swap_seen && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Killed at once if it never started; the test then fails.
        kill(pid, run.swap_seen ? c.signal : SIGKILL);
    }
    if (!ended) waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

class NoSwapFileLeft : public ::testing::TestWithParam<ExitCase> {};

TEST_P(NoSwapFileLeft, AfterTheRunEnds) {
    const ExitCase& c = GetParam();
    const Outcome run = RunCase(c);
    ASSERT_FALSE(run.dir.empty());
    std::ifstream err(run.dir + "/stderr.log");
    const std::string errors((std::istreambuf_iterator<char>(err)), {});
    if (c.signal != 0) {
        EXPECT_TRUE(run.swap_seen) << "no swap file appeared; " << errors;
    }
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 0) << errors;
    EXPECT_EQ(SwapLikeFiles(run.dir), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(run.dir + "/runtime"));
}

const std::vector<std::string> kHeadless = {"--headless", "--script", "input.txt"};
const std::vector<std::string> kNoMouse = {"--headless", "--script", "input.txt", "--no-mouse"};
const std::vector<std::string> kWindow = {"SDL_VIDEODRIVER=offscreen"};
const std::vector<std::string> kWindowEvents = {
    "SDL_VIDEODRIVER=offscreen", "ZUVROL_SDL_EVENTS=input.txt", "ZUVROL_SDL_CLOSE=1"};
// Long enough that only the signal ends the run.
constexpr const char* kForever = "idle 100000000\nidle 100000000\n";

INSTANTIATE_TEST_SUITE_P(
    Endings, NoSwapFileLeft,
    ::testing::Values(ExitCase{"Esc", kHeadless, {}, "key Left\nkey Esc\n"},
                      ExitCase{"ScriptRunsOut", kHeadless, {}, "key Left\n"},
                      ExitCase{"FatalErrorAnsweredN", kNoMouse, {}, "key n\n"},
                      ExitCase{"HeadlessSigterm", kHeadless, {}, kForever, SIGTERM},
                      ExitCase{"HeadlessSigint", kHeadless, {}, kForever, SIGINT},
                      ExitCase{"WindowSigterm", {}, kWindow, "", SIGTERM},
                      ExitCase{"WindowSigint", {}, kWindow, "", SIGINT},
                      ExitCase{"WindowClosed", {}, kWindowEvents, "key Left\n"}),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

}  // namespace
