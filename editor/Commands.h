// The editor's remaining commands: taking the cursor and palette files from
// the command line, and the live test of the saved cursor as the mouse
// pointer.
#pragma once

#include "input/Pointer.h"

namespace editor {

// The cursor under test; it holds an image only while the test runs.
input::CursorShape& TestShape();
// Forgets the test shape (run by EditorInit).
void CommandsInit();

// One parameter: the cursor file. Two: the cursor file, then a palette file,
// loaded at once. Three or more: the cursor file only.
void ReadCommandLine();
// The t key: the cursor stored in CursorFileName becomes the pointer until
// a click or a key, with a note in the bottom-left corner; then the
// standard pointer is back. An animated cursor (.ANI) plays its frames at
// their delays. A file that cannot be read is reported.
void TestCursor();

}  // namespace editor
