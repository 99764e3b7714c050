// The cursor editor's data (the drawing, its hot spot, the pen and
// background colours, the file name) and the view of it: the magnified grid
// on the left 480 x 480 pixels and the real-size preview. Every command
// works on the data through this unit, so the commands need not know each
// other or the program's entry.
//
// Grid geometry (inclusive pixels): cell (c, r) has its frame lines at
// x = 10c, 10c + 10 and y = 10r, 10r + 10 and its 9 x 9 interior inside
// them. The grid lines are colour 6, the hot-spot marker colour 10, the
// preview at x 592..639, y 0..47 is framed in colour 7.
#pragma once

#include <array>
#include <cstdint>

#include "common/ShortText.h"

namespace editor {

inline constexpr int kGridCells = 48;
inline constexpr int kCellPixels = 10;
inline constexpr int16_t kGridLast = kGridCells * kCellPixels - 1;  // 479

// Row-major colour bytes, index = row x 48 + column; 0 = empty.
using Grid = std::array<uint8_t, kGridCells * kGridCells>;
struct HotSpotPoint {
    int8_t x = 0;  // column, kept within 0..47
    int8_t y = 0;  // row
};

// The current frame's grid (editor/Frames.h keeps the frames).
Grid& CursorGrid();
// The onion skin: the grid whose drawn cells the empty cells show as dots;
// null for none (editor/Frames.h sets it).
const Grid*& OnionGrid();
HotSpotPoint& HotSpot();
uint8_t& PenColour();                 // painted with the left button; 15 at start
uint8_t& BackgroundColour();          // shown for empty cells; 5 at start
common::ShortText& CursorFileName();  // empty = none chosen yet

// An inclusive box of columns and rows.
struct CellBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The smallest box holding every drawn cell of the grid; false when there
// are none.
bool FindDrawnCells(const Grid& grid, CellBox* box);

// Restores the initial values of the editor's data.
void GridInit();
// The start-up's fresh data (the file name stays; one empty frame) and the
// screen under the grid: the empty grid area and the preview's frame.
void StartGrid();

// One cell's interior in its colour, an empty cell in BackgroundColour
// with the onion skin's dot when it has one; the pointer is hidden by the
// caller.
void DrawCell(int c, int r);
// The cells of the inclusive box, the pointer hidden around them.
void DrawCellBox(int left, int top, int right, int bottom);
// Every cell interior in its colour, empty cells in BackgroundColour.
void DrawCells();
// The grid lines, then the hot-spot marker (shown).
void DrawGridLines();
// The frame of the hot-spot cell in colour 10, or in the grid colour when
// the marker is removed.
void DrawHotSpotMarker(bool shown);
// The grid at real size at (592, 0); empty cells show colour 0.
void DrawPreview();
// Another grid there (a frame of the animation played).
void DrawPreviewGrid(const Grid& grid);

}  // namespace editor
