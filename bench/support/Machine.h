// The start-up the benchmarks share: a scratch directory that holds every
// file a benchmark writes, the machine reset and the program's units started
// as the editor starts them, and the big directory the directory benchmarks
// read. Header-only, since every benchmark source is
// an executable of its own.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/Start.h"
#include "input/Mouse.h"
#include "platform/Machine.h"
#include "tests/support/Units.h"
#include "toolkit/Toolkit.h"

namespace bench {

// The one directory a benchmark process writes into: its current
// directory, its configuration directory and its swap directory, made at
// first use and removed with everything in it when the process ends. An
// object of its own, so that the path it removes outlives its removal.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory() {
        char pattern[] = "/tmp/zuvrol-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& Scratch() {
    static const ScratchDirectory scratch;
    return scratch.path;
}

// Machine options that keep every file the program writes (the refresh
// setting's configuration file among them) inside the scratch directory.
inline platform::MachineOptions Options() {
    platform::MachineOptions options;
    options.host_current_directory = Scratch();
    return options;
}

// Resets the machine with these options, initialises the units the toolkit
// stands on, with extended memory started, and sets the 640 x 480 mode.
// Returns false when the machine did not reset.
inline bool StartMachine(const platform::MachineOptions& options = Options()) {
    host::SetDataDirectories();
    return support::StartUnits(options);
}

// StartMachine, then the mouse driver and the toolkit's font, pointer and
// (when texts is set) text table. Returns false when the machine did not
// reset or the font did not load.
inline bool StartToolkit(const platform::MachineOptions& options = Options(), bool texts = true) {
    if (!StartMachine(options)) return false;
    input::MouseStartup();
    toolkit::ToolkitStartup({.texts = texts});
    return toolkit::DefaultFont().glyphs != nullptr;
}

// 10,000 files with names like a user's: some 8.3, some long, in no order,
// and KURZOR.KUR, made once per process inside the scratch directory. It is
// left alone for two seconds before use, as a user's directory is: a
// listing read sooner after a directory's last change is read again for
// every search (its time stamps may not show a change made meanwhile).
inline const std::string& BigDirectory() {
    static const std::string dir = [] {
        const std::string d = Scratch() + "/big";
        mkdir(d.c_str(), 0755);
        for (int i = 0; i < 10000; ++i) {
            const unsigned key = unsigned(i) * 2654435761u;
            std::string name =
                (i % 3 == 0) ? "Long file name " + std::to_string(key) + ".kur"
                             : "f" + std::to_string(key % 10000000) + ".k" + std::to_string(i % 10);
            close(open((d + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644));
        }
        close(open((d + "/KURZOR.KUR").c_str(), O_CREAT | O_WRONLY, 0644));
        sleep(2);
        return d;
    }();
    return dir;
}

// The yardstick of the directory benchmarks: every entry of the directory
// read and described, in plain C calls. Returns how many were described.
inline size_t ReaddirAndFstatat(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    const int fd = dirfd(d);
    size_t count = 0;
    while (const dirent* e = readdir(d)) {
        struct stat st {};
        if (fstatat(fd, e->d_name, &st, 0) == 0) ++count;
    }
    closedir(d);
    return count;
}

}  // namespace bench
