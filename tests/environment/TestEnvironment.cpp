// Every test process runs in a fresh temporary directory of its own, with
// HOME and XDG_CONFIG_HOME pointing into it. CTest starts the cases of one
// file as parallel processes, and the program writes bare names (swap files,
// the configuration file and its temporary) into its current directory, so
// without this the processes would see each other's files, and a test could
// touch the real home of the machine.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment {
    std::string root;
    pid_t owner = 0;

    TestEnvironment() {
        char pattern[] = "/tmp/zuvrol-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root = pattern;
        owner = getpid();
        const std::string home = root + "/home";
        const std::string config = home + "/.config";
        const std::string work = root + "/work";
        mkdir(home.c_str(), 0700);
        mkdir(config.c_str(), 0700);
        mkdir(work.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (chdir(work.c_str()) != 0) std::abort();
    }
    // Death tests fork: only the process that made the directory removes it.
    ~TestEnvironment() {
        if (root.empty() || getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

TestEnvironment environment;

}  // namespace
