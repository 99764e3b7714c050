// One pointer movement (restore, save, transparent draw of a 16 x 16 shape)
// against a memcpy of the whole 640 x 480 frame: a movement should cost no
// more than a twentieth of that copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/Machine.h"
#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Machine.h"

namespace {

constexpr size_t kScreenBytes = 640 * 480;

void BM_MemcpyFrame(benchmark::State& state) {
    // One allocation with the target 2 KB off the source's page alignment,
    // so the yardstick is not slowed by store-buffer aliasing.
    std::vector<uint8_t> bytes(2 * kScreenBytes + 4096, 3);
    for (auto _ : state) {
        std::memcpy(bytes.data() + kScreenBytes + 2048, bytes.data(), kScreenBytes);
        benchmark::ClobberMemory();
    }
}

void BM_MovePointer16(benchmark::State& state) {
    platform::MachineReset(bench::Options());
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    display::SetGraphicsMode(0x101);
    input::MouseStartup();
    input::CursorShape shape{16, 16, 0, 0, static_cast<uint8_t*>(platform::HeapAlloc(256))};
    for (int i = 0; i < 256; ++i) shape.image[i] = (i % 3 == 0) ? 0 : uint8_t(i);
    input::SetPointerShape(shape);
    input::ShowPointer();
    // Across a bank boundary (row 102 starts at 65,280), as a real movement
    // over the screen often is.
    int16_t x = 300;
    for (auto _ : state) {
        x = x == 300 ? 301 : 300;
        input::MovePointer(x, int16_t(state.range(0)));
        benchmark::ClobberMemory();
    }
    input::PointerShutdown();
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_MovePointer16)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
