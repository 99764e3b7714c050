// The editor's drawing tools: unbroken strokes with the mouse buttons,
// straight lines with Shift, flood fill, mirroring and moving the drawing.
// Every tool records its work as one change of the undo history.
#pragma once

namespace editor {

// Forgets the stroke and the last painted cell (run by EditorInit).
void ToolsInit();

// One pass of the main loop's painting. While the left button stays down,
// every cell on the straight line from the cell of the previous pass to the
// cell under the pointer is painted in PenColour; the right button empties
// them in the same way; cells outside the grid paint nothing and break the
// line. A left press with Shift down first draws the line from the last
// cell painted with the left button. A stroke lasts from the press to the
// pass that sees both buttons up, and is one change.
void PaintStrokes();
// Whether a stroke is under way: the main loop then looks at the buttons
// on the next pass without waiting, so that it sees their release.
bool StrokeOpen();
// Ends the stroke under way, as if the buttons had been let go (before a
// key command runs, so that the command is a change of its own).
void EndStroke();

// The f key: the 4-connected region of cells of the colour under the
// pointer is painted in PenColour. Outside the grid, nothing.
void FillUnderPointer();
// The h and v keys: the drawing is mirrored left-right or top-bottom within
// the smallest rectangle that holds its drawn cells, and the hot spot with
// it (kept on the grid). An empty grid does nothing.
void MirrorLeftRight();
void MirrorTopBottom();
// Ctrl and an arrow key: the drawing and the hot spot move by one cell. A
// move that would take a drawn cell or the hot spot off the grid does
// nothing.
void ShiftDrawing(int dx, int dy);

}  // namespace editor
