// What presenting a frame costs: the palette conversion of a whole 640 x 480
// picture against a plain per-pixel table lookup and against memcpy of the
// 32-bit result, and the per-poll check of the picture for changes against
// memcmp. Compare the reported times as ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/Machine.h"
#include "host/Frame.h"
#include "platform/Dac.h"
#include "platform/Machine.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace {

// Two groups of loops run over the same number of 8-bit pixels. PlainLookup and ConvertFrame turn
// the picture from Picture into 32-bit pixels through a 256-entry table, and MemcpyFrame32 only
// moves a result of that size. FrameCheckUnchanged and MemcmpFrame read without finding a
// difference. Buffers and tables are built before the timed loops.
constexpr int kWidth = 640, kHeight = 480, kPixels = kWidth * kHeight;

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> pixels(kPixels);
    // The factor 31 is odd, so any 256 neighbours in a row use all 256 table entries; i / kWidth
    // shifts each row further, so row 0 starts at 0 and row 1 at 129.
    for (int i = 0; i < kPixels; ++i) pixels[i] = uint8_t(i * 31 + i / kWidth);
    return pixels;
}

void PlainLookup(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Picture();
    std::vector<uint32_t> out(kPixels);
    uint32_t table[256];
    // Opaque greys: entry 0x12 becomes 0xFF121212.
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i * 0x010101);
    for (auto _ : state) {
        const uint8_t* in = pixels.data();
        uint32_t* o = out.data();
        for (int i = 0; i < kPixels; ++i) o[i] = table[in[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(PlainLookup);

void ConvertFrame(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Picture();
    std::vector<uint32_t> out(kPixels);
    uint32_t table[256];
    host::BuildPaletteTable(platform::VgaDefaultPalette(), table);
    for (auto _ : state) {
        host::ConvertRows(pixels.data(), kWidth, 0, kHeight - 1, table, out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(ConvertFrame);

void MemcpyFrame32(benchmark::State& state) {
    std::vector<uint32_t> in(kPixels, 7), out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts pixels, not the 1,228,800 bytes copied, so the rate compares directly with the two
    // conversions.
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(MemcpyFrame32);

// The check every poll makes while nothing changes.
void FrameCheckUnchanged(benchmark::State& state) {
    platform::MachineReset(bench::Options());
    platform::VbeSetMode(0x101, nullptr);
    host::FrameInit();
    // Run once untimed, so that the work of a first check stays out of the loop.
    host::FrameCheck();
    for (auto _ : state) benchmark::DoNotOptimize(host::FrameCheck());
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(FrameCheckUnchanged);

void MemcmpFrame(benchmark::State& state) {
    // Equal contents force memcmp through all 307,200 bytes; a difference would let it stop early.
    std::vector<uint8_t> a(kPixels, 3), b(kPixels, 3);
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), kPixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(MemcmpFrame);

}  // namespace

BENCHMARK_MAIN();
