// Text output against the memory routine it should match: DrawText of 80
// characters at scale 1 x 1 side by side with memset calls that write
// exactly the same ink runs at the same video-memory addresses, and
// MeasureText of 255 characters, which must allocate nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/Machine.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"

namespace {

// The text starts at x = 16. Its rows lie at y = state.range(0): 120 keeps
// them inside bank 1; from 200 on, row 204 crosses into bank 2 at x = 512,
// so the characters on the right switch the bank twice each, as drawing
// glyph after glyph must.
constexpr int kTextX = 16;

// A line of ordinary interface text, 80 characters.
const std::string kLine80 =
    "Soubor KURZOR.KUR nejde otevrit pro zapis. Zkuste jiny nazev nebo adresar (F2).";

display::BitmapFont font;

// Loads vtdflt.fnt from the data directory next to this executable.
void Start() {
    platform::MachineReset(bench::Options());
    input::KeyboardInit();
    display::DisplayInit();
    display::SetGraphicsMode(0x101);
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? size_t(n) : 0);
    dir = dir.substr(0, dir.rfind('/'));
    std::ifstream file(dir + "/data/vtdflt.fnt", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    display::ReadFontBytes(font, bytes.data(), bytes.size());
    display::SelectFont(font, true);
}

struct Run {
    uint32_t address, length;
};

// The ink runs DrawText writes for kLine80, in drawing order.
std::vector<Run> InkRuns(int text_y) {
    std::vector<Run> runs;
    for (size_t i = 0; i < kLine80.size(); ++i) {
        const uint8_t* glyph = font.glyphs + uint8_t(kLine80[i]) * font.height;
        const uint32_t x = uint32_t(kTextX + 8 * int(i));
        for (int r = 0; r < font.height; ++r) {
            const uint32_t row = uint32_t(text_y + r) * 640;
            for (int c = 0; c < 8;) {
                if (!(glyph[r] & (0x80 >> c))) {
                    ++c;
                    continue;
                }
                const int first = c;
                while (c < 8 && (glyph[r] & (0x80 >> c))) ++c;
                runs.push_back({row + x + uint32_t(first), uint32_t(c - first)});
            }
        }
    }
    return runs;
}

void BM_DrawText80(benchmark::State& state) {
    Start();
    if (font.glyphs == nullptr) {
        state.SkipWithError("vtdflt.fnt not found next to the benchmark");
        return;
    }
    uint8_t colour = 0;
    for (auto _ : state) {
        display::DrawText(kTextX, int16_t(state.range(0)), ++colour, display::kDrawCopy, kLine80);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_char"] =
        benchmark::Counter(double(state.iterations() * kLine80.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    display::FreeFont(font);
}

void BM_MemsetInkRuns80(benchmark::State& state) {
    Start();
    if (font.glyphs == nullptr) {
        state.SkipWithError("vtdflt.fnt not found next to the benchmark");
        return;
    }
    const std::vector<Run> runs = InkRuns(int(state.range(0)));
    uint8_t* vram = platform::Vram();
    uint8_t colour = 0;
    for (auto _ : state) {
        ++colour;
        for (const Run& run : runs) std::memset(vram + run.address, colour, run.length);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_char"] =
        benchmark::Counter(double(state.iterations() * kLine80.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["runs"] = double(runs.size());
    display::FreeFont(font);
}

void BM_MeasureText255(benchmark::State& state) {
    Start();
    std::string text;
    while (text.size() < 255) text += kLine80;
    text.resize(255);
    const size_t heap_before = platform::HeapMemAvail();
    for (auto _ : state) {
        display::MeasureText(text);
        benchmark::DoNotOptimize(display::Text().TextExtent);
    }
    if (platform::HeapMemAvail() != heap_before) state.SkipWithError("MeasureText allocated");
    display::FreeFont(font);
}

BENCHMARK(BM_DrawText80)->Arg(120)->Arg(200);
BENCHMARK(BM_MemsetInkRuns80)->Arg(120)->Arg(200);
BENCHMARK(BM_MeasureText255);

}  // namespace

BENCHMARK_MAIN();
