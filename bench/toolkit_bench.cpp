// Opening and closing a 300 x 200 window, whose background goes to an
// extended-memory block and comes back, side by side with its yardstick:
// the plain library calls that any open and close must make on the same
// bytes. Those are the 201 rows of 301 bytes copied with memcpy out of video
// memory (where they lie 640 bytes apart) into a buffer, the buffer copied
// with one memcpy into a block and with one back, the panel written as one
// memset per row of the same 301 bytes, and the rows copied back with memcpy.
// BM_OpenCloseWindow should take at most twice as long as
// BM_YardstickRowMemcpyBlockMemcpyRowMemset.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/Machine.h"
#include "common/Alloc.h"
#include "display/ImageBlock.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "platform/VideoMemory.h"
#include "storage/Xms.h"
#include "toolkit/Window.h"

namespace {

constexpr int kWindowWidth = 300, kWindowHeight = 200;  // extents: 301 x 201 pixels
constexpr size_t kAreaBytes = size_t(kWindowWidth + 1) * (kWindowHeight + 1);

// The units up to the mode, without the mouse driver or the toolkit's
// files, on a busy picture.
void StartToolkit() {
    bench::StartMachine();
    for (size_t i = 0; i < 640 * 480; ++i) platform::Vram()[i] = uint8_t(i * 7);
}

void BM_OpenCloseWindow(benchmark::State& state) {
    StartToolkit();
    toolkit::Window window;
    for (auto _ : state) {
        toolkit::OpenWindow(170, 140, kWindowWidth, kWindowHeight, "", window);
        toolkit::CloseWindow(window);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kAreaBytes));
}

// The yardstick. The row length is hidden from the compiler, so that every
// copy and fill is a call of the library's memcpy or memset, not an inlined
// string instruction. The buffer comes from the heap as the window's does;
// the block is a host allocation as the extended-memory driver's are.
void BM_YardstickRowMemcpyBlockMemcpyRowMemset(benchmark::State& state) {
    StartToolkit();
    size_t row = kWindowWidth + 1;
    benchmark::DoNotOptimize(row);
    const size_t rows = kWindowHeight + 1, bytes = row * rows;
    void* heap = nullptr;
    common::AllocBlock(heap, int32_t(bytes + 1));
    auto* buffer = static_cast<uint8_t*>(heap);
    std::vector<uint8_t> block((bytes / 1024 + 1) * 1024 + 1);
    uint8_t* const area = platform::Vram() + 140 * 640 + 170;
    for (auto _ : state) {
        for (size_t y = 0; y < rows; ++y) std::memcpy(buffer + y * row, area + y * 640, row);
        std::memcpy(block.data(), buffer, bytes + 1);
        for (size_t y = 0; y < rows; ++y) std::memset(area + y * 640, 7, row);
        std::memcpy(buffer, block.data(), bytes + 1);
        for (size_t y = 0; y < rows; ++y) std::memcpy(area + y * 640, buffer + y * row, row);
        benchmark::ClobberMemory();
    }
    common::FreeBlock(heap);
    state.SetBytesProcessed(int64_t(state.iterations() * kAreaBytes));
}

BENCHMARK(BM_OpenCloseWindow);
BENCHMARK(BM_YardstickRowMemcpyBlockMemcpyRowMemset);

// The same window after one small heap block of 64 bytes: the transfer
// buffer then lies elsewhere relative to the block's memory. On processors
// whose string copies slow down many times when the target runs a few
// bytes ahead of the source modulo 4 KB, the layout of the benchmark above
// can hit exactly that for the store into the block; this variant shows
// the window's own cost without the accident.
void BM_OpenCloseWindowShiftedBuffer(benchmark::State& state) {
    StartToolkit();
    void* spacer = nullptr;
    common::AllocBlock(spacer, 64);
    toolkit::Window window;
    for (auto _ : state) {
        toolkit::OpenWindow(170, 140, kWindowWidth, kWindowHeight, "", window);
        toolkit::CloseWindow(window);
        benchmark::ClobberMemory();
    }
    common::FreeBlock(spacer);
    state.SetBytesProcessed(int64_t(state.iterations() * kAreaBytes));
}
BENCHMARK(BM_OpenCloseWindowShiftedBuffer);

// The window's steps one at a time, to see where its time over the
// yardstick goes: the transfer buffer and the block, the screen to the
// buffer and back, the two moves through the block, and the panel.
void BM_StepHeapAndBlock(benchmark::State& state) {
    StartToolkit();
    for (auto _ : state) {
        void* buffer = nullptr;
        common::AllocBlock(buffer, int32_t(kAreaBytes + 1));
        storage::XmsHandle block = 0;
        storage::XmsAlloc(block, uint16_t(kAreaBytes / 1024 + 1));
        storage::XmsFree(block);
        common::FreeBlock(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepHeapAndBlock);

void BM_StepGetPutImage(benchmark::State& state) {
    StartToolkit();
    void* buffer = nullptr;
    common::AllocBlock(buffer, int32_t(kAreaBytes + 1));
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (auto _ : state) {
        display::GetImage(170, 140, 170 + kWindowWidth, 140 + kWindowHeight, bytes);
        display::PutImage(170, 140, kWindowWidth + 1, kWindowHeight + 1, bytes);
        benchmark::ClobberMemory();
    }
    common::FreeBlock(buffer);
}
BENCHMARK(BM_StepGetPutImage);

void BM_StepXmsMoves(benchmark::State& state) {
    StartToolkit();
    void* buffer = nullptr;
    common::AllocBlock(buffer, int32_t(kAreaBytes + 1));
    storage::XmsHandle block = 0;
    storage::XmsAlloc(block, uint16_t(kAreaBytes / 1024 + 1));
    for (auto _ : state) {
        storage::XmsStore(block, 0, buffer, uint16_t(kAreaBytes));
        storage::XmsFetch(buffer, block, 0, uint16_t(kAreaBytes));
        benchmark::ClobberMemory();
    }
    storage::XmsFree(block);
    common::FreeBlock(buffer);
}
BENCHMARK(BM_StepXmsMoves);

void BM_StepBevelBox(benchmark::State& state) {
    StartToolkit();
    for (auto _ : state) {
        display::BevelBox(170, 140, 170 + kWindowWidth, 140 + kWindowHeight, 15, 8, 7,
                          display::kDrawFilled);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepBevelBox);

}  // namespace

BENCHMARK_MAIN();
