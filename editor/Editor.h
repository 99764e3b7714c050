// The cursor editor's program entry and its main loop, which dispatches
// the keys to the commands through a table. The editor's data and grid
// view are in editor/Grid.h.
#pragma once

#include "input/Keyboard.h"

namespace editor {

// The key the main loop read last.
input::KeyCode& LastKey();

// Restores the initial values of the editor's data and of every command
// unit's state.
void EditorInit();

// The program entry: start-up, main loop until Esc, shutdown; ends the
// process with exit code 0.
[[noreturn]] void EditorMain();

}  // namespace editor
