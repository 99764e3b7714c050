// Drawing all 2,304 cell interiors of the editor's grid against plain memset
// calls of the same 9-byte rows into a frame-sized buffer: the grid should
// cost no more than three times those calls. Then saving and loading a full
// 48 x 48 cursor as the F2 and F3 commands do it (the load includes the
// redraw of the grid and the preview), reported in microseconds. Last,
// one frame switch (PgDn or PgUp) of a 64-frame drawing, plain and with
// the onion skin, against BM_DrawCells and against DrawCells repainting
// every cell, as a switch to a frame of other colours does: the switch
// redraws the cells, the marker, the preview and the frame number.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/support/Editor.h"
#include "bench/support/Machine.h"
#include "display/Display.h"
#include "display/Raster.h"
#include "editor/CursorFiles.h"
#include "editor/Editor.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Machine.h"

namespace {

void BM_MemsetCellRows(benchmark::State& state) {
    std::vector<uint8_t> frame(640 * 480);
    // The row width hidden from the compiler, so that these are real memset
    // calls as FillBoxRaw makes them, not two inlined stores.
    size_t width = 9;
    benchmark::DoNotOptimize(width);
    uint8_t colour = 0;
    for (auto _ : state) {
        ++colour;
        for (int r = 0; r < 48; ++r) {
            for (int c = 0; c < 48; ++c) {
                for (int y = 10 * r + 1; y <= 10 * r + 9; ++y) {
                    std::memset(frame.data() + y * 640 + 10 * c + 1, colour, width);
                }
            }
        }
        benchmark::ClobberMemory();
    }
}

void BM_DrawCells(benchmark::State& state) {
    bench::StartEditorScreen();
    for (size_t i = 0; i < editor::CursorGrid().size(); ++i) {
        editor::CursorGrid()[i] = uint8_t(i % 7);
    }
    for (auto _ : state) {
        ++editor::BackgroundColour();
        editor::DrawCells();
        benchmark::ClobberMemory();
    }
}

// The editor in a directory of its own, with a full 48 x 48 drawing named
// B.KUR.
struct FileBench {
    bench::EditorDirectory scratch{"editor"};
    FileBench() {
        for (size_t i = 0; i < editor::CursorGrid().size(); ++i) {
            editor::CursorGrid()[i] = uint8_t(i % 200 + 1);
        }
        editor::HotSpot() = {20, 30};
        editor::CursorFileName().Assign("B.KUR");
    }
};

void BM_SaveCursor48(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) editor::SaveCursorFile();
}

void BM_LoadCursor48(benchmark::State& state) {
    FileBench bench;
    editor::SaveCursorFile();
    for (auto _ : state) editor::LoadCursorFile();
}

// DrawCells when every cell changes colour, as it does at a frame switch
// below (BM_DrawCells changes only the empty cells, whose background it
// moves, and FillBoxRaw leaves the rows alone that hold their colour).
void BM_DrawCellsEveryCell(benchmark::State& state) {
    bench::StartEditorScreen();
    size_t shift = 0;
    for (auto _ : state) {
        ++shift;
        for (size_t i = 0; i < editor::CursorGrid().size(); ++i) {
            editor::CursorGrid()[i] = uint8_t((i + shift) % 7);
        }
        editor::DrawCells();
        benchmark::ClobberMemory();
    }
}

// 64 frames, each with its own drawing; the switches run back and forth
// through them, as holding PgDn and then PgUp does.
void SwitchFrames(benchmark::State& state, bool onion_skin) {
    bench::StartEditorScreen();
    std::vector<editor::Grid> grids(editor::kMaxFrames);
    for (size_t f = 0; f < grids.size(); ++f) {
        for (size_t i = 0; i < grids[f].size(); ++i) grids[f][i] = uint8_t((i + f) % 7);
    }
    editor::ReplaceFrames(grids, {});
    if (onion_skin) editor::ToggleOnionSkin();
    bool forward = true;
    for (auto _ : state) {
        if (editor::CurrentFrame() == editor::kMaxFrames - 1) forward = false;
        if (editor::CurrentFrame() == 0) forward = true;
        if (forward) {
            editor::NextFrame();
        } else {
            editor::PreviousFrame();
        }
        benchmark::ClobberMemory();
    }
}
void BM_SwitchFrame64(benchmark::State& state) { SwitchFrames(state, false); }
void BM_SwitchFrame64Onion(benchmark::State& state) { SwitchFrames(state, true); }

BENCHMARK(BM_MemsetCellRows);
BENCHMARK(BM_DrawCells);
BENCHMARK(BM_SaveCursor48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCursor48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCellsEveryCell);
BENCHMARK(BM_SwitchFrame64);
BENCHMARK(BM_SwitchFrame64Onion);

}  // namespace

BENCHMARK_MAIN();
