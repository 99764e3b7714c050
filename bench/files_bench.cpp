// The cost of saving a cursor safely: F2's replacement of a 48 x 48 cursor
// file (2,308 bytes: a temporary file, fsync, rename over the old file,
// fsync of the directory) against the same host calls without the two
// flushes, and against a plain truncate-and-write of the file in place (the
// DOS call and the host form apart, to show what the name resolution adds). Each
// on a tmpfs (/dev/shm) and on the disk the build lives on (the current
// directory), so the flushes' cost shows as the difference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/HostFiles.h"
#include "platform/Machine.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kCursorBytes = 4 + 48 * 48;

// A fresh directory under the base, with the old cursor file in it, mounted
// as drive B: and current.
struct Place {
    std::string dir;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kCursorBytes, 7);
    explicit Place(const std::string& base) {
        std::string pattern = base + "/zuvrol-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir = pattern;
        platform::MachineOptions options;
        options.host_current_directory = dir;
        options.drives.push_back({'B', dir});
        platform::MachineReset(options);
        std::FILE* f = std::fopen((dir + "/SHAPE.KUR").c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~Place() {
        std::error_code error;
        if (!dir.empty()) fs::remove_all(dir, error);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }
};

std::string Base(int which) {
    if (which == 0) return "/dev/shm";
    return fs::current_path().string();
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "tmpfs" : "disk"); }

// What F2 does now.
void BM_F2Replace(benchmark::State& state) {
    Place place(Base(int(state.range(0))));
    for (auto _ : state) {
        const uint16_t error = platform::DosReplaceFile(
            "B:\\SHAPE.KUR", place.bytes.data(), uint32_t(place.bytes.size()), "ZUVRSAVE.$$$");
        if (error != 0) state.SkipWithError("the replacement failed");
    }
    Label(state);
}

// The host form alone, without the DOS name's resolution.
void BM_HostReplace(benchmark::State& state) {
    Place place(Base(int(state.range(0))));
    const std::string target = place.Path("SHAPE.KUR");
    for (auto _ : state) {
        if (platform::HostReplaceFile(target, place.bytes.data(), place.bytes.size(),
                                      "ZUVRSAVE.$$$") != 0) {
            state.SkipWithError("the replacement failed");
        }
    }
    Label(state);
}

// The same host calls without the file's and the directory's fsync.
void BM_ReplaceWithoutFlushes(benchmark::State& state) {
    Place place(Base(int(state.range(0))));
    const std::string temp = place.Path("ZUVRSAVE.$$$"), target = place.Path("SHAPE.KUR");
    for (auto _ : state) {
        unlink(temp.c_str());
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(write(fd, place.bytes.data(), place.bytes.size()));
        close(fd);
        rename(temp.c_str(), target.c_str());
    }
    Label(state);
}

// The old file truncated and written in place, as a plain save does.
void BM_PlainWrite(benchmark::State& state) {
    Place place(Base(int(state.range(0))));
    const std::string target = place.Path("SHAPE.KUR");
    for (auto _ : state) {
        const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        benchmark::DoNotOptimize(write(fd, place.bytes.data(), place.bytes.size()));
        close(fd);
    }
    Label(state);
}

BENCHMARK(BM_F2Replace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostReplace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceWithoutFlushes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
