// Storage speed as ratios: ReadDirectory of a directory of 10,000 files
// against listing it with readdir and stat alone (with the directory as it
// was at the last read, and after another program changed it), and XmsStore/XmsFetch of
// 64 KB in XMS mode against memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Machine.h"
#include "platform/Machine.h"
#include "storage/Directory.h"
#include "storage/Xms.h"

namespace {

namespace fs = std::filesystem;

using bench::BigDirectory;

void Boot(const std::string& current) {
    platform::MachineOptions options;
    options.heap_bytes = 64u << 20;
    options.host_current_directory = current;
    options.drives.push_back({'B', current});
    platform::MachineReset(options);
    storage::DirectoryInit();
}

void BM_ReaddirAndStat(benchmark::State& state) {
    const std::string& dir = BigDirectory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReaddirAndFstatat(dir));
    }
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory(benchmark::State& state) {
    Boot(BigDirectory());
    for (auto _ : state) {
        storage::DirEntry* list = nullptr;
        benchmark::DoNotOptimize(storage::ReadDirectory(list, "*.*", false));
        storage::FreeDirectory(list);
    }
}
BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMillisecond);

// The same after another program changed the directory (a file made and
// removed before each read, outside the timing): the listing is read anew.
void BM_ReadDirectoryAfterAChange(benchmark::State& state) {
    Boot(BigDirectory());
    const std::string other = BigDirectory() + "/changed-by-another-program";
    for (auto _ : state) {
        state.PauseTiming();
        close(open(other.c_str(), O_CREAT | O_WRONLY, 0644));
        unlink(other.c_str());
        state.ResumeTiming();
        storage::DirEntry* list = nullptr;
        benchmark::DoNotOptimize(storage::ReadDirectory(list, "*.*", false));
        storage::FreeDirectory(list);
    }
}
BENCHMARK(BM_ReadDirectoryAfterAChange)->Unit(benchmark::kMillisecond);

constexpr uint16_t kMoveBytes = 65534;

// The same path as a store and a fetch: from a buffer into a block of its
// own and back out into another buffer.
void BM_Memcpy64K(benchmark::State& state) {
    std::vector<uint8_t> a(kMoveBytes + 2, 1), b(kMoveBytes + 2);
    std::vector<uint8_t> block(64u * 1024 + 1);
    for (auto _ : state) {
        std::memcpy(block.data(), a.data(), kMoveBytes);
        std::memcpy(b.data(), block.data(), kMoveBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64K);

void BM_XmsStoreFetch64K(benchmark::State& state) {
    Boot(bench::Scratch());
    storage::XmsInit();
    storage::XmsStartup();
    storage::XmsHandle handle = 0;
    storage::XmsAlloc(handle, 64);
    std::vector<uint8_t> a(kMoveBytes + 2, 1), b(kMoveBytes + 2);
    for (auto _ : state) {
        storage::XmsStore(handle, 0, a.data(), kMoveBytes);
        storage::XmsFetch(b.data(), handle, 0, kMoveBytes);
        benchmark::ClobberMemory();
    }
    if (storage::XmsError() != 0 || b[kMoveBytes - 1] != 1) state.SkipWithError("XMS move failed");
    storage::XmsFree(handle);
}
BENCHMARK(BM_XmsStoreFetch64K);

}  // namespace

BENCHMARK_MAIN();
