// The editor's history of changes for undo and redo.
//
// A change is framed by BeginChange and EndChange: the first remembers the
// current frame's grid and the hot spot, the second records what differs as
// one step. A step keeps only the smallest rectangle of cells that changed,
// before and after, the frame it changed and the hot spot before and after,
// in one block of the program's heap. Undoing or redoing a step shows its
// frame. Changes of the frames themselves (one added, one removed, a delay,
// every frame replaced by a load) are steps of the same history. The history never takes the heap's
// last kUndoHeapReserve bytes, which stay for the program's other blocks (boxes, file lists,
// pointer buffers). When the heap cannot hold a new step the oldest steps make room; when even an
// empty history leaves no room, the history is emptied and undo has nothing to do. Nothing of this
// is ever reported to the user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/Grid.h"

namespace editor {

// The most steps the history keeps; the oldest goes for a newer one.
inline constexpr int kUndoSteps = 100;
// The largest free heap block a step must leave behind: room for any one
// block the program may ask for.
inline constexpr size_t kUndoHeapReserve = 64 * 1024;

// What a change was. Hot-spot moves made one after another merge into one
// step until a change of another kind comes between them.
enum class ChangeKind : uint8_t {
    Drawing,
    HotSpotMove,
    FrameAdded,
    FrameRemoved,
    DelayChanged,
    FramesReplaced,
};

// Forgets every step (run by EditorInit; the blocks belong to the heap of
// the machine that is starting, so they are not released one by one).
void UndoInit();

// Remembers the current frame's grid and the hot spot as the start of a
// change.
void BeginChange();
// Remembers every frame, its delay and the hot spot, for a change that may
// replace them all (a load); its EndChange records one step for it. When
// there is one frame before and after, the step is an ordinary drawing
// change.
void BeginFramesChange();
// Records the difference since BeginChange as one step, dropping the
// steps that were undone. A change that changed nothing records nothing.
void EndChange(ChangeKind kind = ChangeKind::Drawing);

// The frame changes, recorded after the frames made them: the frame at
// index added (its grid and delay are the frame's now), the frame removed
// from index with its grid and delay, a frame's delay changed.
void RecordFrameAdded(int index);
void RecordFrameRemoved(int index, const Grid& grid, int delay_ms);
void RecordDelayChange(int index, int before_ms, int after_ms);

// Ctrl+Z: the last step is taken back. Ctrl+Y or Ctrl+Shift+Z: the last
// step taken back is made again. The cells of the step, the hot-spot
// marker and the preview are redrawn, the whole frame when the step is
// on another frame or changed the frames. With nothing to undo or redo they do
// nothing.
void UndoStep();
void RedoStep();

// The drawing as it is now counts as saved (after a save or a load).
void MarkUnchanged();
// Whether the drawing differs from the one marked: a step of any kind done,
// undone or redone since then, or a change the history could not keep.
// Undoing back to the marked drawing makes it unchanged again.
bool ChangedSinceMark();

// The steps that can be undone and redone now.
int UndoStepCount();
int RedoStepCount();

}  // namespace editor
