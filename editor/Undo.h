// The editor's history of changes for undo and redo.
//
// A change is framed by BeginChange and EndChange: the first remembers the
// grid and the hot spot, the second records what differs as one step. A
// step keeps only the smallest rectangle of cells that changed, before and
// after, and the hot spot before and after, in one block of the program's
// heap. The history never takes the heap's last kUndoHeapReserve bytes,
// which stay for the program's other blocks (boxes, file lists, pointer
// buffers). When the heap cannot hold a new step the oldest steps make
// room; when even an empty history leaves no room, the history is emptied
// and undo has nothing to do. Nothing of this is ever reported to the user.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor {

// The most steps the history keeps; the oldest goes for a newer one.
inline constexpr int kUndoSteps = 100;
// The largest free heap block a step must leave behind: room for any one
// block the program may ask for.
inline constexpr size_t kUndoHeapReserve = 64 * 1024;

// What a change was. Hot-spot moves made one after another merge into one
// step until a change of another kind comes between them.
enum class ChangeKind : uint8_t { Drawing, HotSpotMove };

// Forgets every step (run by EditorInit; the blocks belong to the heap of
// the machine that is starting, so they are not released one by one).
void UndoInit();

// Remembers the grid and the hot spot as the start of a change.
void BeginChange();
// Records the difference since BeginChange as one step, dropping the
// steps that were undone. A change that changed nothing records nothing.
void EndChange(ChangeKind kind = ChangeKind::Drawing);

// Ctrl+Z: the last step is taken back. Ctrl+Y or Ctrl+Shift+Z: the last
// step taken back is made again. The cells of the step, the hot-spot
// marker and the preview are redrawn. With nothing to undo or redo they do
// nothing.
void UndoStep();
void RedoStep();

// The steps that can be undone and redone now.
int UndoStepCount();
int RedoStepCount();

}  // namespace editor
