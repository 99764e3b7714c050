// Frame-buffer throughput against the memory routines it should match:
// a whole 640 x 480 screen filled, put and got, bank switches included,
// side by side with one memset and one memcpy of the same 307,200 bytes
// (the screen's rows lie back to back, so one call is the plain library
// call of these bytes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/Machine.h"
#include "display/Display.h"
#include "display/ImageBlock.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"

namespace {

constexpr size_t kScreenBytes = 640 * 480;

void StartMode101h(const char* adapter) {
    platform::MachineOptions options = bench::Options();
    options.adapter = adapter;
    platform::MachineReset(options);
    input::KeyboardInit();
    display::DisplayInit();
    display::SetGraphicsMode(0x101);
}

void BM_Memset(benchmark::State& state) {
    std::vector<uint8_t> to(kScreenBytes);
    uint8_t colour = 0;
    for (auto _ : state) {
        std::memset(to.data(), ++colour, to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kScreenBytes));
}

void BM_FillBoxRaw(benchmark::State& state) {
    StartMode101h("vbe3");
    uint8_t colour = 0;
    for (auto _ : state) {
        display::FillBoxRaw(0, 0, 639, 479, ++colour);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kScreenBytes));
}

// Source and target of the memcpy baselines in one allocation, the target
// 2 KB off the page alignment of the source: two separate large vectors lie
// a multiple of 4 KB apart, and the loads and stores of such a copy alias in
// the processor's store buffer, which would make the yardstick slow.
struct CopyBuffers {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(2 * kScreenBytes + 4096, 3);
    const uint8_t* from() const { return bytes.data(); }
    uint8_t* to() { return bytes.data() + kScreenBytes + 2048; }
};

void BM_Memcpy(benchmark::State& state) {
    CopyBuffers buffers;
    for (auto _ : state) {
        std::memcpy(buffers.to(), buffers.from(), kScreenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kScreenBytes));
}

// The blocks of PutImage and GetImage lie 2 KB off the page alignment of
// video memory (a mapping of its own), as the memcpy yardstick's target
// lies off its source, so neither copy is slowed by store-buffer aliasing.
struct ScreenBlock {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kScreenBytes + 8192, 3);
    uint8_t* data() {
        const auto address = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + (4096 - address % 4096) + 2048;
    }
};

void BM_PutImage(benchmark::State& state) {
    StartMode101h("vbe3");
    ScreenBlock block;
    for (auto _ : state) {
        display::PutImage(0, 0, 640, 480, block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kScreenBytes));
}

void BM_GetImage(benchmark::State& state) {
    StartMode101h("vbe3");
    ScreenBlock block;
    for (auto _ : state) {
        display::GetImage(0, 0, 639, 479, block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kScreenBytes));
}

// The pointer's case: a small block saved, put transparently and restored.
void BM_PointerBlocks(benchmark::State& state) {
    StartMode101h("vbe3");
    std::vector<uint8_t> shape(32 * 32, 5), under(32 * 32);
    int16_t x = 0;
    for (auto _ : state) {
        x = int16_t((x + 7) % 600);
        display::GetImage(x, 90, int16_t(x + 31), 121, under.data());
        display::PutImageTransparent(x, 90, 32, 32, shape.data());
        display::PutImage(x, 90, 32, 32, under.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Memset);
BENCHMARK(BM_FillBoxRaw);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PutImage);
BENCHMARK(BM_GetImage);
BENCHMARK(BM_PointerBlocks);

}  // namespace

BENCHMARK_MAIN();
