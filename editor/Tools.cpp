// Strokes, lines, fill, mirror and shift on the editor's grid.
//
// The main loop polls the mouse once a pass, and a quick hand covers many
// cells between two polls; a stroke therefore paints the whole straight
// line between the cells of two passes, so that it stays unbroken. A pass
// whose pointer is outside the grid breaks the line, so nothing is joined
// across the outside.
#include "editor/Tools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "display/Display.h"
#include "editor/Grid.h"
#include "editor/Undo.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"

namespace editor {
namespace {

struct Cell {
    int c = -1, r = -1;  // -1: none
    bool valid() const { return c >= 0; }
};

struct ToolsState {
    bool stroke_open = false;
    bool left_was_down = false;
    Cell left_previous, right_previous;  // the cells of the previous pass
    Cell last_painted;                   // the last cell the left button painted
};
ToolsState state;

uint8_t& At(int c, int r) { return CursorGrid()[size_t(r * kGridCells + c)]; }

// Every cell of the line from `from` to `to` (Bresenham, both ends
// included) gets the colour; 0 empties them.
void PaintLine(Cell from, Cell to, uint8_t colour) {
    const int dx = std::abs(to.c - from.c), sx = from.c < to.c ? 1 : -1;
    const int dy = -std::abs(to.r - from.r), sy = from.r < to.r ? 1 : -1;
    int error = dx + dy;
    int c = from.c, r = from.r;
    input::HidePointer();
    for (;;) {
        At(c, r) = colour;
        DrawCell(c, r);
        if (c == to.c && r == to.r) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            c += sx;
        }
        if (twice <= dx) {
            error += dx;
            r += sy;
        }
    }
    input::ShowPointer();
}

// After a tool changed the cells of the box and perhaps the hot spot: the
// cells, the marker at its new place and the preview. The marker at the old
// place was removed by the tool before it moved the hot spot.
void ShowToolResult(const CellBox& box) {
    DrawCellBox(box.left, box.top, box.right, box.bottom);
    DrawHotSpotMarker(true);
    DrawPreview();
}

void Mirror(bool left_right) {
    CellBox box;
    if (!FindDrawnCells(CursorGrid(), &box)) return;
    BeginChange();
    for (int r = box.top; r <= box.bottom; ++r) {
        for (int c = box.left; c <= box.right; ++c) {
            if (left_right) {
                const int mirrored = box.left + box.right - c;
                if (c < mirrored) std::swap(At(c, r), At(mirrored, r));
            } else {
                const int mirrored = box.top + box.bottom - r;
                if (r < mirrored) std::swap(At(c, r), At(c, mirrored));
            }
        }
    }
    // The hot spot keeps its place relative to the drawing; one outside the
    // drawn box may land beyond the grid's edge, and stops at it.
    DrawHotSpotMarker(false);
    HotSpotPoint& hot = HotSpot();
    if (left_right) {
        hot.x = int8_t(std::clamp(box.left + box.right - hot.x, 0, kGridCells - 1));
    } else {
        hot.y = int8_t(std::clamp(box.top + box.bottom - hot.y, 0, kGridCells - 1));
    }
    ShowToolResult(box);
    EndChange();
}

}  // namespace

void ToolsInit() { state = ToolsState{}; }

void PaintStrokes() {
    const input::MouseState& mouse = input::Mouse();
    if (!mouse.left && !mouse.right) {
        EndStroke();
        return;
    }
    if (!state.stroke_open) {
        BeginChange();
        state.stroke_open = true;
    }
    const bool in_grid = input::PointerInBox(0, 0, kGridLast, kGridLast);
    const Cell here{mouse.x / kCellPixels, mouse.y / kCellPixels};
    if (mouse.left && in_grid) {
        Cell from = state.left_previous.valid() ? state.left_previous : here;
        if (!state.left_was_down && input::ShiftState() != 0 && state.last_painted.valid()) {
            from = state.last_painted;
        }
        PaintLine(from, here, PenColour());
        state.left_previous = here;
        state.last_painted = here;
    } else {
        state.left_previous = Cell{};
    }
    // With both buttons down the right one empties what the left one just
    // painted, so the cells end empty.
    if (mouse.right && in_grid) {
        PaintLine(state.right_previous.valid() ? state.right_previous : here, here, 0);
        state.right_previous = here;
    } else {
        state.right_previous = Cell{};
    }
    state.left_was_down = mouse.left;
}

bool StrokeOpen() { return state.stroke_open; }

void EndStroke() {
    if (state.stroke_open) EndChange();
    state.stroke_open = false;
    state.left_was_down = false;
    state.left_previous = Cell{};
    state.right_previous = Cell{};
}

void FillUnderPointer() {
    if (!input::PointerInBox(0, 0, kGridLast, kGridLast)) return;
    const input::MouseState& mouse = input::Mouse();
    const int start_c = mouse.x / kCellPixels, start_r = mouse.y / kCellPixels;
    const uint8_t target = At(start_c, start_r);
    const uint8_t pen = PenColour();
    if (target == pen) return;

    BeginChange();
    // A cell takes the pen colour when it is put on the stack, so no cell is
    // put there twice and the stack never holds more than the grid.
    std::array<uint16_t, kGridCells * kGridCells> stack;
    size_t depth = 0;
    CellBox box{start_c, start_r, start_c, start_r};
    auto visit = [&](int c, int r) {
        if (c < 0 || c >= kGridCells || r < 0 || r >= kGridCells || At(c, r) != target) return;
        At(c, r) = pen;
        stack[depth++] = uint16_t(r * kGridCells + c);
        box.left = std::min(box.left, c);
        box.right = std::max(box.right, c);
        box.top = std::min(box.top, r);
        box.bottom = std::max(box.bottom, r);
    };
    visit(start_c, start_r);
    while (depth > 0) {
        const int cell = stack[--depth];
        const int c = cell % kGridCells, r = cell / kGridCells;
        visit(c - 1, r);
        visit(c + 1, r);
        visit(c, r - 1);
        visit(c, r + 1);
    }
    ShowToolResult(box);
    EndChange();
}

void MirrorLeftRight() { Mirror(true); }
void MirrorTopBottom() { Mirror(false); }

void ShiftDrawing(int dx, int dy) {
    CellBox box;
    const bool drawn = FindDrawnCells(CursorGrid(), &box);
    if (drawn && (box.left + dx < 0 || box.right + dx >= kGridCells || box.top + dy < 0 ||
                  box.bottom + dy >= kGridCells)) {
        return;
    }
    const int hot_x = HotSpot().x + dx, hot_y = HotSpot().y + dy;
    if (hot_x < 0 || hot_x >= kGridCells || hot_y < 0 || hot_y >= kGridCells) return;

    BeginChange();
    DrawHotSpotMarker(false);
    CellBox shown{hot_x, hot_y, hot_x, hot_y};
    if (drawn) {
        // Everything outside the drawn box is empty, so moving the box moves
        // the whole drawing.
        const Grid was = CursorGrid();
        for (int r = box.top; r <= box.bottom; ++r) {
            for (int c = box.left; c <= box.right; ++c) At(c, r) = 0;
        }
        for (int r = box.top; r <= box.bottom; ++r) {
            for (int c = box.left; c <= box.right; ++c) {
                At(c + dx, r + dy) = was[size_t(r * kGridCells + c)];
            }
        }
        shown = {std::min(box.left, box.left + dx), std::min(box.top, box.top + dy),
                 std::max(box.right, box.right + dx), std::max(box.bottom, box.bottom + dy)};
    }
    HotSpot() = {int8_t(hot_x), int8_t(hot_y)};
    if (drawn) {
        ShowToolResult(shown);
    } else {
        DrawHotSpotMarker(true);
        DrawPreview();
    }
    EndChange();
}

}  // namespace editor
