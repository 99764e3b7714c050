// The history of changes: steps in heap blocks, newest last.
//
// The history is a row of at most kUndoSteps step blocks; the first `done`
// of them can be undone, the rest (up to `count`) redone. A step block is
// a header followed by what the step needs to go both ways:
//
//   drawing, hot spot   | StepHeader | before: width x height | after: width x height |
//   frame added/removed | StepHeader | the frame's grid |
//   delay               | StepHeader |
//   frames replaced     | StepHeader | frames before | frames after |
//
// where "frames" is the count, the current frame, the delays (2 bytes
// each) and the grids. A step that moved only the hot spot has an empty
// rectangle. Steps are differences, so the chain must stay whole: when a
// new step cannot be kept, no older one stays either, or undoing them
// would mix the grid of two different drawings.
#include "editor/Undo.h"

#include <cstring>
#include <vector>

#include "common/Alloc.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "platform/Heap.h"

namespace editor {
namespace {

struct StepHeader {
    uint8_t left = 0, top = 0, width = 0, height = 0;
    HotSpotPoint hot_before, hot_after;
    ChangeKind kind = ChangeKind::Drawing;
    uint8_t frame = 0;  // the frame drawn on, added, removed or timed
    uint16_t delay_before = 0, delay_after = 0;
    uint32_t serial = 0;  // the drawing after the step (see UndoPosition)
};

// Every frame, its delay, the current one: the two sides of a load.
struct FramesSnapshot {
    std::vector<Grid> grids;
    std::vector<int> delays;
    int current = 0;
};

struct UndoState {
    StepHeader* steps[kUndoSteps] = {};
    int count = 0;  // steps held
    int done = 0;   // of them, the ones that can be undone
    // A run of hot-spot moves is still open: the next move merges into the
    // newest step instead of adding one.
    bool hot_spot_run = false;
    Grid grid_before = {};
    int frame_before = 0;
    HotSpotPoint hot_before;
    // BeginFramesChange remembered every frame for the next EndChange.
    bool frames_change = false;
    FramesSnapshot frames_before;
    // Every drawing the history can bring back has its own serial: the
    // newest done step's, or before the oldest step base_serial. A change
    // the history could not keep gets a new base.
    uint32_t next_serial = 1;
    uint32_t base_serial = 0;
    uint32_t marked = 0;  // the position at the last save or load
};
UndoState state;

uint8_t* Cells(StepHeader* step) { return reinterpret_cast<uint8_t*>(step + 1); }
int Area(const StepHeader* step) { return step->width * step->height; }
int32_t BlockBytes(size_t payload) { return int32_t(sizeof(StepHeader) + payload); }

bool SamePoint(HotSpotPoint a, HotSpotPoint b) { return a.x == b.x && a.y == b.y; }

void FreeStep(StepHeader*& step) { common::FreeBlock(step); }

uint32_t NewSerial() { return state.next_serial++; }

uint32_t Position() {
    return state.done > 0 ? state.steps[state.done - 1]->serial : state.base_serial;
}

void DropOldest() {
    state.base_serial = state.steps[0]->serial;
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
    state.base_serial = NewSerial();
}

// A block for a step with payload bytes after its header that leaves the
// reserve free.
StepHeader* TryNewStep(size_t payload) {
    StepHeader* step = nullptr;
    common::AllocBlock(step, BlockBytes(payload));
    if (step != nullptr && platform::HeapMaxAvail() < kUndoHeapReserve) FreeStep(step);
    return step;
}

// A new block for a step, making room by dropping the oldest steps; null
// when even an empty history leaves no room.
StepHeader* NewStep(size_t payload) {
    if (state.count == kUndoSteps) DropOldest();
    StepHeader* step = TryNewStep(payload);
    while (step == nullptr && state.count > 0) {
        DropOldest();
        step = TryNewStep(payload);
    }
    return step;
}

// Starts a new step after the undone ones are dropped; null (and the
// history emptied) when the heap cannot hold it.
StepHeader* StartStep(size_t payload, const StepHeader& header) {
    DropRedoSteps();
    state.hot_spot_run = false;
    StepHeader* step = NewStep(payload);
    if (step == nullptr) {
        Clear();
        return nullptr;
    }
    *step = header;
    step->serial = NewSerial();
    return step;
}

void FinishStep(StepHeader* step) {
    state.steps[state.count++] = step;
    state.done = state.count;
    state.hot_spot_run = step->kind == ChangeKind::HotSpotMove;
}

StepHeader FrameStepHeader(ChangeKind kind, int frame) {
    StepHeader header;
    header.kind = kind;
    header.frame = uint8_t(frame);
    header.hot_before = header.hot_after = HotSpot();
    return header;
}

FramesSnapshot TakeFrames() {
    FramesSnapshot snapshot;
    for (int i = 0; i < FrameCount(); ++i) {
        snapshot.grids.push_back(FrameGrid(i));
        snapshot.delays.push_back(FrameDelay(i));
    }
    snapshot.current = CurrentFrame();
    return snapshot;
}

bool SameFrames(const FramesSnapshot& a, const FramesSnapshot& b) {
    return a.grids == b.grids && a.delays == b.delays && a.current == b.current;
}

size_t SnapshotBytes(const FramesSnapshot& snapshot) {
    return 2 + snapshot.grids.size() * (2 + sizeof(Grid));
}

uint8_t* WriteSnapshot(uint8_t* out, const FramesSnapshot& snapshot) {
    *out++ = uint8_t(snapshot.grids.size());
    *out++ = uint8_t(snapshot.current);
    for (const int delay : snapshot.delays) {
        const auto value = uint16_t(delay);
        std::memcpy(out, &value, 2);
        out += 2;
    }
    for (const Grid& grid : snapshot.grids) {
        std::memcpy(out, grid.data(), sizeof(Grid));
        out += sizeof(Grid);
    }
    return out;
}

const uint8_t* ReadSnapshot(const uint8_t* in, FramesSnapshot* snapshot) {
    const int count = *in++;
    snapshot->current = *in++;
    snapshot->delays.resize(size_t(count));
    snapshot->grids.resize(size_t(count));
    for (int& delay : snapshot->delays) {
        uint16_t value = 0;
        std::memcpy(&value, in, 2);
        delay = value;
        in += 2;
    }
    for (Grid& grid : snapshot->grids) {
        std::memcpy(grid.data(), in, sizeof(Grid));
        in += sizeof(Grid);
    }
    return in;
}

void RecordFramesReplaced() {
    const FramesSnapshot after = TakeFrames();
    if (SameFrames(state.frames_before, after) && SamePoint(state.hot_before, HotSpot())) return;
    StepHeader header = FrameStepHeader(ChangeKind::FramesReplaced, 0);
    header.hot_before = state.hot_before;
    StepHeader* step = StartStep(SnapshotBytes(state.frames_before) + SnapshotBytes(after), header);
    if (step == nullptr) return;
    WriteSnapshot(WriteSnapshot(Cells(step), state.frames_before), after);
    FinishStep(step);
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

void CopyIntoGrid(const StepHeader* step, const uint8_t* cells) {
    for (int i = 0; i < step->height; ++i) {
        std::memcpy(CursorGrid().data() + (step->top + i) * kGridCells + step->left,
                    cells + i * step->width, step->width);
    }
}

// Puts one side of a change of the frames back and shows the frame it
// leaves current.
void ApplyFrames(StepHeader* step, bool after) {
    DrawHotSpotMarker(false);
    const int frame = step->frame;
    const Grid* grid = reinterpret_cast<const Grid*>(Cells(step));
    switch (step->kind) {
        case ChangeKind::FrameAdded:
            if (after) {
                InsertFrame(frame, *grid, step->delay_after);
            } else {
                RemoveFrame(frame);
            }
            break;
        case ChangeKind::FrameRemoved:
            if (after) {
                RemoveFrame(frame);
            } else {
                InsertFrame(frame, *grid, step->delay_before);
            }
            break;
        case ChangeKind::DelayChanged:
            SelectFrame(frame);
            SetFrameDelay(frame, after ? step->delay_after : step->delay_before);
            break;
        default: {
            FramesSnapshot before, later;
            ReadSnapshot(ReadSnapshot(Cells(step), &before), &later);
            const FramesSnapshot& side = after ? later : before;
            ReplaceFrames(side.grids, side.delays);
            SelectFrame(side.current);
            break;
        }
    }
    HotSpot() = after ? step->hot_after : step->hot_before;
    ShowCurrentFrame();
}

// Puts the cells and the hot spot of one side of a step back on the grid
// and on the screen; a step on another frame shows that frame.
void Apply(StepHeader* step, bool after) {
    if (step->kind != ChangeKind::Drawing && step->kind != ChangeKind::HotSpotMove) {
        ApplyFrames(step, after);
        return;
    }
    DrawHotSpotMarker(false);
    const bool other_frame = step->frame != CurrentFrame();
    if (other_frame) SelectFrame(step->frame);
    const uint8_t* cells = Cells(step) + (after ? Area(step) : 0);
    if (Area(step) > 0) CopyIntoGrid(step, cells);
    HotSpot() = after ? step->hot_after : step->hot_before;
    if (other_frame) {
        ShowCurrentFrame();
        return;
    }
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
    state.frames_change = false;
    state.grid_before = CursorGrid();
    state.frame_before = CurrentFrame();
    state.hot_before = HotSpot();
}

void BeginFramesChange() {
    BeginChange();
    state.frames_change = true;
    state.frames_before = TakeFrames();
}

void EndChange(ChangeKind kind) {
    if (state.frames_change) {
        state.frames_change = false;
        // One frame before and after: the change of a plain cursor.
        if (state.frames_before.grids.size() != 1 || FrameCount() != 1) {
            RecordFramesReplaced();
            state.frames_before = {};
            return;
        }
        state.frames_before = {};
    }
    CellBox box;
    const bool cells_changed = ChangedCells(&box);
    const int left = box.left, top = box.top;
    if (!cells_changed && SamePoint(state.hot_before, HotSpot())) return;

    const bool merges = kind == ChangeKind::HotSpotMove && !cells_changed && state.hot_spot_run &&
                        state.done == state.count && state.done > 0;
    if (merges) {
        state.steps[state.done - 1]->hot_after = HotSpot();
        state.steps[state.done - 1]->serial = NewSerial();
        return;
    }
    const int width = cells_changed ? box.right - left + 1 : 0;
    const int height = cells_changed ? box.bottom - top + 1 : 0;
    StepHeader header{
        uint8_t(left), uint8_t(top), uint8_t(width), uint8_t(height), state.hot_before,
        HotSpot(),     kind};
    header.frame = uint8_t(state.frame_before);
    StepHeader* step = StartStep(2 * size_t(width) * size_t(height), header);
    if (step == nullptr) return;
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
    FinishStep(step);
}

void RecordFrameAdded(int index) {
    StepHeader header = FrameStepHeader(ChangeKind::FrameAdded, index);
    header.delay_after = uint16_t(FrameDelay(index));
    StepHeader* step = StartStep(sizeof(Grid), header);
    if (step == nullptr) return;
    std::memcpy(Cells(step), FrameGrid(index).data(), sizeof(Grid));
    FinishStep(step);
}

void RecordFrameRemoved(int index, const Grid& grid, int delay_ms) {
    StepHeader header = FrameStepHeader(ChangeKind::FrameRemoved, index);
    header.delay_before = uint16_t(delay_ms);
    StepHeader* step = StartStep(sizeof(Grid), header);
    if (step == nullptr) return;
    std::memcpy(Cells(step), grid.data(), sizeof(Grid));
    FinishStep(step);
}

void RecordDelayChange(int index, int before_ms, int after_ms) {
    StepHeader header = FrameStepHeader(ChangeKind::DelayChanged, index);
    header.delay_before = uint16_t(before_ms);
    header.delay_after = uint16_t(after_ms);
    StepHeader* step = StartStep(0, header);
    if (step != nullptr) FinishStep(step);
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

void MarkUnchanged() { state.marked = Position(); }
bool ChangedSinceMark() { return Position() != state.marked; }

int UndoStepCount() { return state.done; }
int RedoStepCount() { return state.count - state.done; }

}  // namespace editor
