// Drawing all 2,304 cell interiors of the editor's grid against plain memset
// calls of the same 9-byte rows into a frame-sized buffer: the grid should
// cost no more than three times those calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/Display.h"
#include "editor/Editor.h"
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
    platform::MachineOptions options;
    platform::MachineReset(options);
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    editor::EditorInit();
    display::SetGraphicsMode(0x101);
    for (size_t i = 0; i < editor::CursorGrid().size(); ++i) {
        editor::CursorGrid()[i] = uint8_t(i % 7);
    }
    for (auto _ : state) {
        ++editor::BackgroundColour();
        editor::DrawCells();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_MemsetCellRows);
BENCHMARK(BM_DrawCells);

}  // namespace

BENCHMARK_MAIN();
