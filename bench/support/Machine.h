// The start-up the benchmarks share: the machine reset and the program's
// units started as the editor starts them, and the big directory the
// directory benchmarks read. Header-only, since every benchmark source is
// an executable of its own.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/Mouse.h"
#include "platform/Machine.h"
#include "tests/support/Units.h"
#include "toolkit/Toolkit.h"

namespace bench {

// Resets the machine with these options, initialises the units the toolkit
// stands on, with extended memory started, and sets the 640 x 480 mode.
// Returns false when the machine did not reset.
inline bool StartMachine(const platform::MachineOptions& options = {}) {
    return support::StartUnits(options);
}

// StartMachine, then the mouse driver and the toolkit's font, pointer and
// (when texts is set) text table. Returns false when the machine did not
// reset or the font did not load.
inline bool StartToolkit(const platform::MachineOptions& options = {}, bool texts = true) {
    if (!StartMachine(options)) return false;
    input::MouseStartup();
    toolkit::ToolkitStartup(true, true, texts);
    return toolkit::DefaultFont().glyphs != nullptr;
}

// 10,000 files with names like a user's: some 8.3, some long, in no order.
// Made once per process and removed when it ends.
inline const std::string& BigDirectory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/zuvrol-bench-XXXXXX";
        std::string d = mkdtemp(pattern);
        for (int i = 0; i < 10000; ++i) {
            const unsigned key = unsigned(i) * 2654435761u;
            std::string name =
                (i % 3 == 0) ? "Long file name " + std::to_string(key) + ".kur"
                             : "f" + std::to_string(key % 10000000) + ".k" + std::to_string(i % 10);
            close(open((d + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644));
        }
        std::atexit([] { std::filesystem::remove_all(dir); });
        return d;
    }();
    return dir;
}

}  // namespace bench
