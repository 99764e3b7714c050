// The editing tools against the plainest way to put a whole grid on the
// screen: one memcpy of the 2,304 grid bytes and one redraw of every cell.
// An undo of a step that changed every cell, and a fill that takes the
// whole grid (its undo step included), should each cost no more than twice
// that reference.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/support/Machine.h"
#include "editor/Editor.h"
#include "editor/Grid.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "input/Mouse.h"

namespace {

void StartEditor() {
    bench::StartMachine();
    editor::EditorInit();
    // The pointer over a cell, for the fill; it is not shown, as in the
    // other drawing benchmarks.
    input::SetMousePos(245, 245);
}

void BM_MemcpyGridAndDrawCells(benchmark::State& state) {
    StartEditor();
    editor::Grid other;
    for (size_t i = 0; i < other.size(); ++i) other[i] = uint8_t(i % 7 + 1);
    for (auto _ : state) {
        std::memcpy(editor::CursorGrid().data(), other.data(), other.size());
        benchmark::ClobberMemory();
        editor::DrawCells();
        other[0] ^= 1;
    }
}

void BM_UndoFullGridStep(benchmark::State& state) {
    StartEditor();
    editor::BeginChange();
    for (size_t i = 0; i < editor::CursorGrid().size(); ++i) {
        editor::CursorGrid()[i] = uint8_t(i % 7 + 1);
    }
    editor::EndChange();
    // Undo and redo in turn: each puts back every cell of the step.
    bool undone = false;
    for (auto _ : state) {
        if (undone) {
            editor::RedoStep();
        } else {
            editor::UndoStep();
        }
        undone = !undone;
    }
}

void BM_FillWholeGrid(benchmark::State& state) {
    StartEditor();
    // Each fill takes the whole grid, now in one colour, into the other.
    for (auto _ : state) {
        editor::PenColour() = editor::PenColour() == 15 ? 16 : 15;
        editor::FillUnderPointer();
    }
}

BENCHMARK(BM_MemcpyGridAndDrawCells);
BENCHMARK(BM_UndoFullGridStep);
BENCHMARK(BM_FillWholeGrid);

}  // namespace

BENCHMARK_MAIN();
