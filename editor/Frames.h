// The drawing's frames: an animated cursor is 1 to kMaxFrames grids of one
// size sharing the hot spot, each shown for its delay. CursorGrid() is the
// current frame's grid, so every tool draws on the frame shown. A drawing
// of one frame looks and behaves as a plain cursor: the frame number and
// delay beside the preview, the onion skin and the frame keys that need a
// second frame show nothing until there is one.
#pragma once

#include <vector>

#include "editor/Grid.h"
#include "formats/Cursor.h"

namespace editor {

using formats::kDefaultDelayMs;
using formats::kMaxDelayMs;
using formats::kMaxFrames;
using formats::kMinDelayMs;

int FrameCount();
int CurrentFrame();  // 0-based
int FrameDelay(int index);
Grid& FrameGrid(int index);

// One empty frame of the default delay, current, onion skin off (run by
// EditorInit and by the start-up's fresh data).
void FramesInit();

// The model's changes, with no drawing and no history (the history and
// the file layer call them). An inserted frame becomes the current one;
// removing the current frame makes the one before it current (the next
// one for the first). Out-of-range indices and a full or one-frame list
// change nothing and return false.
bool InsertFrame(int index, const Grid& grid, int delay_ms);
bool RemoveFrame(int index);
void SetFrameDelay(int index, int delay_ms);  // clamped to kMinDelayMs..kMaxDelayMs
void SelectFrame(int index);

// Replaces every frame and makes the first current; the delays are
// clamped, a missing one is the default. No grids keeps one empty frame;
// more than kMaxFrames keeps the first kMaxFrames.
void ReplaceFrames(const std::vector<Grid>& grids, const std::vector<int>& delays_ms);

// What F2 saves: every frame as a 48 x 48 grid (untrimmed) with its delay,
// the hot spot HotSpot(). F3 puts an import back with ReplaceFrames (each
// grid already centred by the file layer); nothing is drawn.
formats::Cursor DrawingFrames();

// Redraws what shows the current frame: the cells, the hot-spot marker, the
// preview and the frame number beside it.
void ShowCurrentFrame();
// The frame number and the delay beside the preview with two or more
// frames; with one the place is cleared (it is empty on a fresh screen).
void DrawFrameInfo();

// The keys. PgDn and PgUp: the next and the previous frame (nothing past
// the ends). Ins: a copy of the current frame, with its delay, after it.
// Del: the current frame goes, after a question when it is not empty; the
// only frame stays. d: asks the current frame's delay. o: the onion skin on
// or off. Each change of the frames is one step of the undo history.
void NextFrame();
void PreviousFrame();
void AddFrame();
void DeleteFrame();
void AskFrameDelay();
void ToggleOnionSkin();
// n: the preview with one frame; with more, the animation plays in the
// preview at its delays, the number and delay of the frame shown beside
// it, until a key or a click (which does nothing else); then the current
// frame is shown again.
void PlayPreview();

}  // namespace editor
