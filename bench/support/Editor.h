// The editor's benchmarks' start-up: the editor on the screen, and the
// editor in a directory of its own for those that save and load files.
// Header-only, as bench/support/Machine.h.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/Machine.h"
#include "display/Display.h"
#include "editor/Editor.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Machine.h"

namespace bench {

// The machine reset in the scratch directory, the keyboard, display and
// mouse started and the editor's state initialised, in the 640 x 480 mode.
inline void StartEditorScreen() {
    platform::MachineReset(Options());
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    editor::EditorInit();
    display::SetGraphicsMode(0x101);
}

// A new directory NAME-XXXXXX under the scratch directory, the machine
// started (StartMachine) with it as the current directory and the editor's
// state initialised; removed with everything in it when the record goes.
struct EditorDirectory {
    std::string dir;
    explicit EditorDirectory(const std::string& name) {
        std::string pattern = Scratch() + "/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir = pattern;
        platform::MachineOptions options;
        options.host_current_directory = dir;
        StartMachine(options);
        editor::EditorInit();
    }
    ~EditorDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    EditorDirectory(const EditorDirectory&) = delete;
    EditorDirectory& operator=(const EditorDirectory&) = delete;
};

}  // namespace bench
