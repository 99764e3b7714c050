/*
 * Runs programs in directories of their own and collects what they leave. The runners for the
 * zuvrol executable prepare a directory, then pass through Run, which adds the executable's path
 * and settles who removes the directory, to RunIn, which forks, redirects and waits. RunCommand
 * goes to RunIn directly and so leaves its directory alone. The rest handles files, PATH lookup,
 * installation copies and golden images.
 */
#include "tests/support/Support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Cursors.h"

namespace support {
namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MakeTempDir(std::string_view prefix = "zuvrol-test") {
    // mkdtemp replaces the six X characters in place, so the pattern itself becomes the path of
    // the new directory.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // A test without its directory would work on the paths above it.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "no temporary directory %s: %s\n", pattern.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    return pattern;
}

// Runs the command (its first word found on PATH unless it holds a "/") in
// dir, with HOME and XDG_CONFIG_HOME set to dir.
RunResult RunIn(const std::string& dir, std::vector<std::string> argv_text,
                const std::vector<std::string>& env) {
    RunResult result;
    result.dir = dir;
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    std::vector<char*> argv;
    // The pointers refer into argv_text, which therefore must not change until the exec; execvp
    // needs the closing null.
    for (std::string& word : argv_text) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Writes out the C streams' buffers before the fork, so the child finds on disk what the test
    // wrote through them.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The directory changes before the exec, so a relative command holding a "/" is looked up
        // from dir, not from the test's own directory. Exit code 125 means that this step failed,
        // 127 below that the program could not be started.
        if (chdir(dir.c_str()) != 0) _exit(125);
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        // putenv keeps the pointer it gets, hence the copy; the exec discards it with the rest of
        // the child's memory. Entries follow HOME and XDG_CONFIG_HOME, so env can override both.
        for (const std::string& entry : env) putenv(strdup(entry.c_str()));
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // A hung program must not hang the suite; the alarm survives exec.
        alarm(120);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // When the fork or the wait fails, exit_code stays -1 and signal 0. A run ended by the alarm
    // has exit_code -1 and SIGALRM as its signal.
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    result.out = ReadWhole(out_path);
    result.err = ReadWhole(err_path);
    // The captured output lives in the result from here on; removing the files keeps them out of a
    // later look at the directory.
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

// With a cleanup from an earlier run the new result shares the ownership of dir; without one it
// becomes the first owner. A first run and its rerun hold the same count, so dir goes when both
// results and their copies are gone.
RunResult Run(const std::string& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& env, std::shared_ptr<void> cleanup = {}) {
    std::vector<std::string> argv_text = {ZUVROL_EXECUTABLE};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    RunResult result = RunIn(dir, std::move(argv_text), env);
    // The deleter owns no pointer, so ownership shows in the count.
    result.cleanup =
        cleanup.use_count() > 0 ? std::move(cleanup) : std::shared_ptr<void>(nullptr, [dir](void*) {
            std::error_code error;
            std::filesystem::remove_all(dir, error);
        });
    return result;
}

}  // namespace

TempDir::TempDir(std::string_view prefix) : path(MakeTempDir(prefix)) {}

TempDir::~TempDir() {
    // A test may have taken the permissions away from what it made, to fail
    // a write; they come back first, so that everything can go.
    namespace fs = std::filesystem;
    std::error_code error;
    // Each entry gets its permissions back before the iterator moves on, which is when it enters a
    // directory, so a locked subdirectory opens in time. The error_code forms keep the destructor
    // from throwing.
    for (auto it = fs::recursive_directory_iterator(
             path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // chmod follows symbolic links and would change the target, perhaps outside this
        // directory.
        if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
    chmod(path.c_str(), 0755);
    error.clear();
    fs::remove_all(path, error);
}

RunResult RunExecutable(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::function<void(const std::string& dir)>& prepare) {
    const std::string dir = MakeTempDir();
    // Runs before the fork, so the program finds the prepared files from its first instruction.
    if (prepare) prepare(dir);
    return Run(dir, args, env);
}

RunResult RunExecutableAgain(const RunResult& earlier, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
    return Run(earlier.dir, args, env, earlier.cleanup);
}

std::string InstallCopyFor(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(dir) / "bin";
    // The build gives the places relative to bin; lexically_normal resolves any ".." in the text
    // alone, so the directories need not exist yet.
    const fs::path editor_dir = (bin / ZUVROL_EDITOR_FROM_BIN).lexically_normal();
    const fs::path data_dir = (editor_dir / ZUVROL_DATA_FROM_BIN).lexically_normal();
    const fs::path built = fs::path(ZUVROL_EXECUTABLE).parent_path();
    for (const fs::path& made : {bin, editor_dir, data_dir}) fs::create_directories(made);
    fs::copy_file(ZUVROL_EXECUTABLE, bin / "zuvrol", fs::copy_options::overwrite_existing);
    fs::copy_file(built / "zuvrol-editor", editor_dir / "zuvrol-editor",
                  fs::copy_options::overwrite_existing);
    // copy_file accepts only regular files, so the data directory must be flat: a subdirectory in
    // it would throw.
    for (const auto& entry : fs::directory_iterator(ZUVROL_BUILD_DATA_DIR)) {
        fs::copy_file(entry.path(), data_dir / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    // The walk covers everything below dir, including what was there before, but leaves the mode
    // of dir itself as the caller set it.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        chmod(entry.path().c_str(), 0755);
    }
    return (bin / "zuvrol").string();
}

// The exit code is left for the caller to check, unlike in RunEditorScript.
RunResult RunProgram(const std::vector<std::string>& args, std::string_view script) {
    const std::string dir = MakeTempDir();
    std::ofstream(dir + "/script.txt", std::ios::binary) << script;
    std::vector<std::string> all = {"--headless", "--script", "script.txt"};
    all.insert(all.end(), args.begin(), args.end());
    return Run(dir, all, {});
}

RunResult RunConvert(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                     const std::vector<std::string>& env) {
    std::vector<std::string> all = {"--convert"};
    all.insert(all.end(), args.begin(), args.end());
    return RunExecutable(all, env, [&](const std::string& dir) {
        for (const auto& [name, bytes] : files) WriteBytes(dir + "/" + name, bytes);
    });
}

RunResult RunEditorScript(const std::string& script, const std::vector<std::string>& options,
                          const std::vector<std::string>& parameters,
                          const std::function<void(const std::string& dir)>& prepare) {
    std::vector<std::string> args = {"--headless", "--script", "script.txt"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.insert(args.end(), parameters.begin(), parameters.end());
    RunResult result = RunExecutable(args, {}, [&](const std::string& dir) {
        std::ofstream(dir + "/script.txt", std::ios::binary) << script;
        // Comes after the script is written, so prepare may read or replace script.txt.
        if (prepare) prepare(dir);
    });
    // A nonfatal check: the result is still returned, and the program's error output goes into the
    // message.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

RunResult RunEditorFiles(const std::string& script, const std::vector<std::string>& parameters,
                         const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    return RunEditorScript(script, {}, parameters, [&](const std::string& dir) {
        for (const auto& [name, bytes] : files) {
            if (bytes.empty()) {
                // Makes a single level, so a directory must be listed before the files in it:
                // "SUB" without bytes first, then "SUB/A" with its bytes.
                std::filesystem::create_directory(dir + "/" + name);
            } else {
                WriteBytes(dir + "/" + name, bytes);
            }
        }
    });
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code a missing directory gives an iterator already at its end, hence an empty
    // list.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::erase(names, ".stdout");
    std::erase(names, ".stderr");
    // The file system gives entries in no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const std::string& path) { return ReadWhole(path); }

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An existing file is replaced, not appended to.
    std::ofstream(path, std::ios::binary) << text;
}

RunResult RunCommand(const std::vector<std::string>& command, const std::string& dir,
                     const std::vector<std::string>& env) {
    return RunIn(dir, command, env);
}

bool HaveCommand(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    // Takes one directory per turn and skips empty ones: "/a::/b" tries /a, then /b. An unset PATH
    // gives no turn at all and so false.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string directory = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!directory.empty() && access((directory + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

host::Picture ReadIndexedPng(const std::string& path) {
    host::Picture image;
    std::string error;
    if (!host::ReadIndexedPng(path, &image, &error)) ADD_FAILURE() << error;
    return image;
}

::testing::AssertionResult MatchesGolden(const std::string& name, const host::Picture& actual) {
    // Checks go from existence to readability to size to indices, and each relies on the one
    // before: equal sizes let the loop below use one index for both pictures. Palettes are not
    // compared, so a change of colours alone passes.
    const std::string base = std::string(ZUVROL_SOURCE_DIR) + "/tests/golden/" + name;
    const std::string actual_path = base + "-ACTUAL.png";
    host::Picture golden;
    std::string error;
    std::string problem;
    if (!std::filesystem::exists(base + ".png")) {
        problem = "no golden image " + base + ".png";
    } else if (!host::ReadIndexedPng(base + ".png", &golden, &error)) {
        problem = error;
    } else if (golden.width != actual.width || golden.height != actual.height) {
        problem = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                  ", golden " + std::to_string(golden.width) + "x" + std::to_string(golden.height);
    } else if (golden.indices != actual.indices) {
        size_t differing = 0, first = 0;
        // Counting down leaves the lowest differing index in first. At width 640, index 1290 is
        // reported as (10, 2).
        for (size_t i = golden.indices.size(); i-- > 0;) {
            if (golden.indices[i] != actual.indices[i]) {
                ++differing;
                first = i;
            }
        }
        const int w = actual.width;
        problem = std::to_string(differing) + " pixels differ, the first at (" +
                  std::to_string(first % w) + ", " + std::to_string(first / w) +
                  "): " + std::to_string(actual.indices[first]) + ", golden " +
                  std::to_string(golden.indices[first]);
    } else {
        // A match removes the picture a former failure left behind.
        std::filesystem::remove(actual_path);
        return ::testing::AssertionSuccess();
    }
    host::WriteIndexedPng(actual_path, actual, &error);
    return ::testing::AssertionFailure()
           << name << ": " << problem << " (wrote " << actual_path << ")";
}

}  // namespace support
