// A 64-frame 48 x 48 animated cursor (.ANI, about 235 KB) as F3 loads it
// and F2 saves it, against reading and writing the same bytes with one
// read or one write of the host file (open and close included). F3 reads
// through the DOS file services, decodes every frame and redraws the grid;
// F2 trims the frames, encodes them and replaces the file crash-safely
// (two fsync calls). The formats library's own share, bytes to frames and
// back in memory, is reported beside them. The whole process of
// zuvrol --convert is measured by bench/ani_convert.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Editor.h"
#include "bench/support/Machine.h"
#include "editor/CursorFiles.h"
#include "editor/Editor.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "formats/Ani.h"
#include "formats/Formats.h"
#include "platform/Dac.h"
#include "platform/Machine.h"

namespace {

formats::Palette DefaultPalette() {
    formats::Palette palette;
    std::copy_n(platform::VgaDefaultPalette(), palette.size(), palette.begin());
    return palette;
}

// Every cell drawn, each frame in other colours.
std::vector<editor::Grid> Frames64() {
    std::vector<editor::Grid> grids(64);
    for (size_t f = 0; f < grids.size(); ++f) {
        for (size_t i = 0; i < grids[f].size(); ++i) grids[f][i] = uint8_t((i + f * 3) % 250 + 1);
    }
    return grids;
}

// The editor in a directory of its own, holding the 64 frames, named
// B.ANI and saved once.
struct AniBench {
    bench::EditorDirectory scratch{"ani"};
    AniBench() {
        editor::ReplaceFrames(Frames64(), std::vector<int>(64, 50));
        editor::HotSpot() = {20, 30};
        editor::CursorFileName().Assign("B.ANI");
        editor::SaveCursorFile();
    }
    std::string Path() const { return scratch.dir + "/B.ANI"; }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes(std::filesystem::file_size(Path()));
        const int fd = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
        close(fd);
        return bytes;
    }
};

void BM_AniF3Load64(benchmark::State& state) {
    AniBench bench;
    for (auto _ : state) editor::LoadCursorFile();
    if (editor::FrameCount() != 64) state.SkipWithError("the load lost frames");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.Bytes().size()));
}

void BM_ReadOnce(benchmark::State& state) {
    AniBench bench;
    std::vector<uint8_t> bytes(bench.Bytes().size());
    const std::string path = bench.Path();
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_AniF2Save64(benchmark::State& state) {
    AniBench bench;
    for (auto _ : state) editor::SaveCursorFile();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.Bytes().size()));
}

void BM_WriteOnce(benchmark::State& state) {
    AniBench bench;
    const std::vector<uint8_t> bytes = bench.Bytes();
    const std::string path = bench.scratch.dir + "/C.ANI";
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The library alone, in memory.
void BM_ImportAni64(benchmark::State& state) {
    const std::vector<uint8_t> bytes = AniBench().Bytes();
    const formats::Palette palette = DefaultPalette();
    for (auto _ : state) {
        formats::Cursor cursor;
        std::string reason;
        formats::Import(formats::Format::Ani, bytes, palette, std::nullopt, &cursor, &reason);
        benchmark::DoNotOptimize(cursor.frames.data());
    }
}

void BM_ExportAni64(benchmark::State& state) {
    std::vector<uint8_t> bytes = AniBench().Bytes();
    const formats::Palette palette = DefaultPalette();
    formats::Cursor cursor;
    std::string reason;
    formats::Import(formats::Format::Ani, bytes, palette, std::nullopt, &cursor, &reason);
    for (auto _ : state) {
        formats::Export(formats::Format::Ani, cursor, palette, &bytes, &reason);
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_AniF3Load64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AniF2Save64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportAni64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportAni64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
