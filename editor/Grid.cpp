// The editor's data and its grid view.
#include "editor/Grid.h"

#include <algorithm>

#include "display/Display.h"
#include "display/ImageBlock.h"
#include "display/Raster.h"
#include "editor/Frames.h"
#include "input/Pointer.h"

namespace editor {
namespace {

constexpr uint8_t kGridColour = 6;
constexpr uint8_t kMarkerColour = 10;
constexpr uint8_t kPreviewFrameColour = 7;
constexpr int16_t kPreviewX = 592;

// The data beside the grids themselves, which editor/Frames.cpp holds. The onion pointer is
// borrowed from that fixed row of grids and set again there whenever the frames or the current one
// change.
struct GridState {
    const Grid* onion = nullptr;
    HotSpotPoint hot_spot;
    uint8_t pen_colour = 15;
    uint8_t background_colour = 5;
    common::ShortText file_name;
};
GridState state;

}  // namespace

// These accessors hand out references: a write changes the data at once, but the screen keeps the
// old look until a draw function runs.
const Grid*& OnionGrid() { return state.onion; }
HotSpotPoint& HotSpot() { return state.hot_spot; }
uint8_t& PenColour() { return state.pen_colour; }
uint8_t& BackgroundColour() { return state.background_colour; }
common::ShortText& CursorFileName() { return state.file_name; }

// Narrows the box from its four sides. A lone cell at column 5, row 7 (index 7 x 48 + 5 = 341)
// gives {5, 7, 5, 7}. When no cell is drawn, the caller's box stays untouched.
bool FindDrawnCells(const Grid& grid, CellBox* box) {
    auto row_used = [&](int r) {
        const auto* row = grid.data() + r * kGridCells;
        return std::any_of(row, row + kGridCells, [](uint8_t cell) { return cell != 0; });
    };
    int top = 0;
    while (top < kGridCells && !row_used(top)) ++top;
    // This exit is what lets the three searches below go without bounds checks: row top now holds
    // a drawn cell, so the search for bottom stops there at the latest, and some column stops left
    // and right.
    if (top == kGridCells) return false;
    int bottom = kGridCells - 1;
    while (!row_used(bottom)) --bottom;
    auto column_used = [&](int c) {
        // The rows outside top..bottom are known to be empty, so a column is searched only between
        // them.
        for (int r = top; r <= bottom; ++r) {
            if (grid[size_t(r * kGridCells + c)] != 0) return true;
        }
        return false;
    };
    int left = 0;
    while (!column_used(left)) ++left;
    int right = kGridCells - 1;
    while (!column_used(right)) --right;
    *box = {left, top, right, bottom};
    return true;
}

void GridInit() {
    state = GridState{};
    FramesInit();
}

// Sets the fields one by one, as assigning a fresh GridState would also lose the file name.
void StartGrid() {
    state.hot_spot = HotSpotPoint{};
    FramesInit();
    state.pen_colour = 15;
    state.background_colour = 5;
    // Reads the background colour, so it has to follow the reset above.
    display::FillBoxRaw(0, 0, kGridLast, kGridLast, state.background_colour);
    // The frame lies one pixel outside the image, at x = 591 and y = 48. It needs only these two
    // sides, since the preview touches the top and right edges of the screen.
    display::VLineRaw(kPreviewX - 1, 0, kGridCells, kPreviewFrameColour, display::kDrawCopy);
    display::HLineRaw(kPreviewX - 1, 639, kGridCells, kPreviewFrameColour);
}

namespace {

// The onion skin's dot: the middle 3 x 3 pixels of an empty cell in the
// colour the cell has in the onion grid.
void DrawOnionDot(int c, int r) {
    // Dereferences the onion grid unchecked: callers test it for null and call only for cells
    // empty in the current frame. Column 2 gives x 24..26, the centre of the interior 21..29.
    const uint8_t was = (*state.onion)[size_t(r * kGridCells + c)];
    if (was == 0) return;
    display::FillBoxRaw(int16_t(c * kCellPixels + 4), int16_t(r * kCellPixels + 4),
                        int16_t(c * kCellPixels + 6), int16_t(r * kCellPixels + 6), was);
}

}  // namespace

void DrawCell(int c, int r) {
    const uint8_t cell = CursorGrid()[size_t(r * kGridCells + c)];
    display::FillBoxRaw(int16_t(c * kCellPixels + 1), int16_t(r * kCellPixels + 1),
                        int16_t(c * kCellPixels + 9), int16_t(r * kCellPixels + 9),
                        cell != 0 ? cell : state.background_colour);
    // Comes after the fill, which wipes the whole interior and with it an earlier dot.
    if (cell == 0 && state.onion != nullptr) DrawOnionDot(c, r);
}

// The box is not clamped: the caller keeps it within 0..47, or the grid is indexed outside its
// bounds. A box with left > right or top > bottom draws nothing.
void DrawCellBox(int left, int top, int right, int bottom) {
    input::HidePointer();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) DrawCell(c, r);
    }
    input::ShowPointer();
}

// Aligned to a cache line: the loop runs 2,304 times a redraw, and its
// speed was seen to depend on where the linker happened to put it (8 %
// between two placements of the same instructions in BM_DrawCells).
__attribute__((aligned(64))) void DrawCells() {
    input::HidePointer();
    const Grid& grid = CursorGrid();
    for (int r = 0; r < kGridCells; ++r) {
        for (int c = 0; c < kGridCells; ++c) {
            const uint8_t cell = grid[size_t(r * kGridCells + c)];
            display::FillBoxRaw(int16_t(c * kCellPixels + 1), int16_t(r * kCellPixels + 1),
                                int16_t(c * kCellPixels + 9), int16_t(r * kCellPixels + 9),
                                cell != 0 ? cell : state.background_colour);
        }
    }
    // The dots go over the finished cells, keeping the loop above the
    // plain one a one-frame drawing runs.
    if (state.onion != nullptr) {
        for (int i = 0; i < kGridCells * kGridCells; ++i) {
            // Turns the index back into column and row: 341 gives 341 % 48 = 5 and 341 / 48 = 7.
            if (grid[size_t(i)] == 0) DrawOnionDot(i % kGridCells, i / kGridCells);
        }
    }
    input::ShowPointer();
}

void DrawGridLines() {
    input::HidePointer();
    for (int i = 0; i < kGridCells; ++i) {
        const auto at = int16_t(i * kCellPixels);
        display::HLineRaw(0, kGridLast, at, kGridColour);
        display::VLineRaw(at, 0, kGridLast, kGridColour, display::kDrawCopy);
    }
    // The closing line at x = 480, one past kGridLast; the loop's last one is at 470.
    display::VLineRaw(kGridCells * kCellPixels, 0, kGridLast, kGridColour, display::kDrawCopy);
    DrawHotSpotMarker(true);
}

// Works from the hot spot's present position, so to move the marker, remove it before changing
// HotSpot() and show it afterwards. The frame lies on the grid lines, so repainting it in their
// colour restores them and touches no cell interior.
void DrawHotSpotMarker(bool shown) {
    input::HidePointer();
    const auto x = int16_t(state.hot_spot.x * kCellPixels);
    const auto y = int16_t(state.hot_spot.y * kCellPixels);
    display::Rectangle(x, y, int16_t(x + kCellPixels), int16_t(y + kCellPixels),
                       shown ? kMarkerColour : kGridColour, display::kDrawCopy);
    input::ShowPointer();
}

void DrawPreview() { DrawPreviewGrid(CursorGrid()); }

// Takes the grid as a parameter so that the animation can show its frames without changing the
// current one.
void DrawPreviewGrid(const Grid& grid) {
    input::HidePointer();
    display::PutImage(kPreviewX, 0, kGridCells, kGridCells, grid.data());
    input::ShowPointer();
}

}  // namespace editor
