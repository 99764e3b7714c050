// The history of changes: steps in heap blocks, newest last.
//
// The history is a row of at most kUndoSteps step blocks; the first `done`
// of them can be undone, the rest (up to `count`) redone. A step block is
// a header followed by the changed rectangle's cells as they were before
// the change, then as they were after it:
//
//   | StepHeader | before: width x height bytes | after: width x height bytes |
//
// A step that moved only the hot spot has an empty rectangle. Steps are
// differences, so the chain must stay whole: when a new step cannot be
// kept, no older one stays either, or undoing them would mix the grid of
// two different drawings.
#include "editor/Undo.h"

#include <cstring>

#include "common/Alloc.h"
#include "editor/Grid.h"
#include "platform/Heap.h"

namespace editor {
namespace {

struct StepHeader {
    uint8_t left = 0, top = 0, width = 0, height = 0;
    HotSpotPoint hot_before, hot_after;
    ChangeKind kind = ChangeKind::Drawing;
};

struct UndoState {
    StepHeader* steps[kUndoSteps] = {};
    int count = 0;  // steps held
    int done = 0;   // of them, the ones that can be undone
    // A run of hot-spot moves is still open: the next move merges into the
    // newest step instead of adding one.
    bool hot_spot_run = false;
    Grid grid_before = {};
    HotSpotPoint hot_before;
};
UndoState state;

uint8_t* Cells(StepHeader* step) { return reinterpret_cast<uint8_t*>(step + 1); }
int Area(const StepHeader* step) { return step->width * step->height; }
int32_t BlockBytes(int area) { return int32_t(sizeof(StepHeader) + 2 * size_t(area)); }

void FreeStep(StepHeader*& step) { common::FreeBlock(step); }

void DropOldest() {
    FreeStep(state.steps[0]);
    std::memmove(&state.steps[0], &state.steps[1],
                 sizeof(state.steps[0]) * size_t(state.count - 1));
    state.steps[--state.count] = nullptr;
    if (state.done > 0) --state.done;
}

void DropRedoSteps() {
    while (state.count > state.done) FreeStep(state.steps[--state.count]);
}

void Clear() {
    while (state.count > 0) FreeStep(state.steps[--state.count]);
    state.done = 0;
    state.hot_spot_run = false;
}

// A block for a step of the given area that leaves the reserve free.
StepHeader* TryNewStep(int area) {
    StepHeader* step = nullptr;
    common::AllocBlock(step, BlockBytes(area));
    if (step != nullptr && platform::HeapMaxAvail() < kUndoHeapReserve) FreeStep(step);
    return step;
}

// A new block for a step of the given area, making room by dropping the
// oldest steps; null when even an empty history leaves no room.
StepHeader* NewStep(int area) {
    if (state.count == kUndoSteps) DropOldest();
    StepHeader* step = TryNewStep(area);
    while (step == nullptr && state.count > 0) {
        DropOldest();
        step = TryNewStep(area);
    }
    return step;
}

// The smallest rectangle holding every cell that differs from the grid at
// the start of the change; false when none does.
bool ChangedCells(CellBox* box) {
    const Grid& now = CursorGrid();
    CellBox found{kGridCells, kGridCells, -1, -1};
    for (int r = 0; r < kGridCells; ++r) {
        const uint8_t* was_row = state.grid_before.data() + r * kGridCells;
        const uint8_t* now_row = now.data() + r * kGridCells;
        if (std::memcmp(was_row, now_row, kGridCells) == 0) continue;
        if (found.top == kGridCells) found.top = r;
        found.bottom = r;
        for (int c = 0; c < kGridCells; ++c) {
            if (was_row[c] == now_row[c]) continue;
            if (c < found.left) found.left = c;
            if (c > found.right) found.right = c;
        }
    }
    *box = found;
    return found.bottom >= 0;
}

bool SamePoint(HotSpotPoint a, HotSpotPoint b) { return a.x == b.x && a.y == b.y; }

void CopyIntoGrid(const StepHeader* step, const uint8_t* cells) {
    for (int i = 0; i < step->height; ++i) {
        std::memcpy(CursorGrid().data() + (step->top + i) * kGridCells + step->left,
                    cells + i * step->width, step->width);
    }
}

// Puts the cells and the hot spot of one side of a step back on the grid
// and on the screen.
void Apply(StepHeader* step, bool after) {
    DrawHotSpotMarker(false);
    const uint8_t* cells = Cells(step) + (after ? Area(step) : 0);
    if (Area(step) > 0) CopyIntoGrid(step, cells);
    HotSpot() = after ? step->hot_after : step->hot_before;
    if (Area(step) > 0) {
        DrawCellBox(step->left, step->top, step->left + step->width - 1,
                    step->top + step->height - 1);
    }
    DrawHotSpotMarker(true);
    DrawPreview();
}

}  // namespace

void UndoInit() { state = UndoState{}; }

void BeginChange() {
    state.grid_before = CursorGrid();
    state.hot_before = HotSpot();
}

void EndChange(ChangeKind kind) {
    CellBox box;
    const bool cells_changed = ChangedCells(&box);
    const int left = box.left, top = box.top;
    if (!cells_changed && SamePoint(state.hot_before, HotSpot())) return;

    const bool merges = kind == ChangeKind::HotSpotMove && !cells_changed && state.hot_spot_run &&
                        state.done == state.count && state.done > 0;
    if (merges) {
        state.steps[state.done - 1]->hot_after = HotSpot();
        return;
    }
    DropRedoSteps();
    state.hot_spot_run = false;
    const int width = cells_changed ? box.right - left + 1 : 0;
    const int height = cells_changed ? box.bottom - top + 1 : 0;
    StepHeader* step = NewStep(width * height);
    if (step == nullptr) {
        Clear();
        return;
    }
    *step =
        StepHeader{uint8_t(left), uint8_t(top), uint8_t(width), uint8_t(height), state.hot_before,
                   HotSpot(),     kind};
    if (cells_changed) {
        // Before: the remembered grid's rectangle; after: the grid's.
        uint8_t* before = Cells(step);
        uint8_t* after = before + width * height;
        for (int i = 0; i < height; ++i) {
            const size_t at = size_t((top + i) * kGridCells + left);
            std::memcpy(before + i * width, state.grid_before.data() + at, size_t(width));
            std::memcpy(after + i * width, CursorGrid().data() + at, size_t(width));
        }
    }
    state.steps[state.count++] = step;
    state.done = state.count;
    state.hot_spot_run = kind == ChangeKind::HotSpotMove;
}

void UndoStep() {
    state.hot_spot_run = false;
    if (state.done == 0) return;
    Apply(state.steps[--state.done], false);
}

void RedoStep() {
    state.hot_spot_run = false;
    if (state.done == state.count) return;
    Apply(state.steps[state.done++], true);
}

int UndoStepCount() { return state.done; }
int RedoStepCount() { return state.count - state.done; }

}  // namespace editor
