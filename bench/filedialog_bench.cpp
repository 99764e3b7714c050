// The file selection dialog's speed on a directory of 10,000 files:
// opening the dialog as the editor opens it, with its cursor file's name,
// until its first frame is drawn, against readdir and fstatat of the same
// directory in C and against ReadDirectory (the dialog reads it twice,
// directories and files; the first read of a run and the later ones),
// and a key that moves the selection: the move, the ten rows repainted and
// the scroll bar brought up to date.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/Machine.h"
#include "display/Display.h"
#include "display/Font.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/DosListing.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "storage/Directory.h"
#include "storage/Files.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileList.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The big directory is drive E:; the toolkit starts in the scratch
// directory and finds its data files through the search path.
bool Boot() {
    platform::MachineOptions options = bench::Options();
    options.heap_bytes = 64u << 20;
    options.drives.push_back({'E', bench::BigDirectory()});
    if (!bench::StartToolkit(options)) return false;
    platform::SetHostHooks({});
    storage::DirectoryInit();
    display::SelectFont(toolkit::DefaultFont(), true);
    return true;
}

// The yardstick: every entry of the directory read and described, in C.
void BM_ReaddirAndFstatat10k(benchmark::State& state) {
    const std::string& dir = bench::BigDirectory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReaddirAndFstatat(dir));
    }
}
BENCHMARK(BM_ReaddirAndFstatat10k)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory10k(benchmark::State& state) {
    if (!Boot()) return state.SkipWithError("the machine did not start");
    storage::ChangeDirectory("E:\\");
    for (auto _ : state) {
        storage::DirEntry* list = nullptr;
        benchmark::DoNotOptimize(storage::ReadDirectory(list, "*.*", false));
        storage::FreeDirectory(list);
    }
}
BENCHMARK(BM_ReadDirectory10k)->Unit(benchmark::kMillisecond);

// The same read as the first one of a run: every listing and alias
// forgotten, so the directory is listed, named and described afresh.
void BM_ReadDirectoryFirstTime10k(benchmark::State& state) {
    if (!Boot()) return state.SkipWithError("the machine did not start");
    storage::ChangeDirectory("E:\\");
    for (auto _ : state) {
        platform::dosfs::ForgetAllListings();
        storage::DirEntry* list = nullptr;
        benchmark::DoNotOptimize(storage::ReadDirectory(list, "*.*", false));
        storage::FreeDirectory(list);
    }
}
BENCHMARK(BM_ReadDirectoryFirstTime10k)->Unit(benchmark::kMillisecond);

void BM_ReadDirectoriesOnly10k(benchmark::State& state) {
    if (!Boot()) return state.SkipWithError("the machine did not start");
    storage::ChangeDirectory("E:\\");
    for (auto _ : state) {
        storage::DirEntry* list = nullptr;
        benchmark::DoNotOptimize(storage::ReadDirectory(list, "*.*", true));
        storage::FreeDirectory(list);
    }
}
BENCHMARK(BM_ReadDirectoriesOnly10k)->Unit(benchmark::kMillisecond);

// The first frame is complete at the first poll that finds the selection
// bar painted on the list's first row (the window, the path and the scroll
// bar are drawn before the list). The time to it is the iteration's; then
// Esc ends the dialog (put in whenever the buffer is empty, since the wait
// for release empties it).
struct FirstFrame {
    Clock::time_point start, drawn;
    bool seen = false;
};
FirstFrame first_frame;
constexpr size_t kFirstRowPixel = size_t(187) * 640 + 223;

void PollUntilFirstFrame(platform::PollKind) {
    if (!first_frame.seen && platform::Vram()[kFirstRowPixel] == 1) {
        first_frame.drawn = Clock::now();
        first_frame.seen = true;
    }
    if (first_frame.seen && platform::KeyboardBufferedCount() == 0)
        platform::BiosStoreKeystroke(27, 0x01);
}

void BM_OpenDialogUntilFirstFrame10k(benchmark::State& state) {
    if (!Boot()) return state.SkipWithError("the machine did not start");
    platform::SetHostHooks({PollUntilFirstFrame, nullptr});
    for (auto _ : state) {
        first_frame = FirstFrame();
        platform::Vram()[kFirstRowPixel] = 0;
        first_frame.start = Clock::now();
        // The editor's own call: its cursor file's name as the initial name.
        toolkit::SelectFile("Soubor s kurzorem", "E:\\KURZOR.KUR", state.range(0) ? "*.KUR" : "*.*",
                            false);
        state.SetIterationTime(
            std::chrono::duration<double>(first_frame.drawn - first_frame.start).count());
    }
    platform::SetHostHooks({});
    if (!toolkit::DialogCancelled()) state.SkipWithError("the dialog did not end by Esc");
}
// Argument 0: the masks "*.*"; 1: "*.KUR", as the editor opens it (a third
// of the files match).
BENCHMARK(BM_OpenDialogUntilFirstFrame10k)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Down and Up by turns in the middle of the list, each with the repaint a
// key brings: the ten rows and the scroll bar's check.
void BM_KeyMovesSelection(benchmark::State& state) {
    if (!Boot()) return state.SkipWithError("the machine did not start");
    storage::ChangeDirectory("E:\\");
    toolkit::FileList list;
    list.x1 = 222;
    list.y1 = 186;
    list.x2 = 339;
    list.y2 = 297;
    toolkit::BuildDirectoryList(list, "*.*");
    toolkit::SetUpListScrollBar(list);
    for (int i = 0; i < 5000; ++i) toolkit::MoveInList(list, input::kKeyDown);
    bool down = true;
    for (auto _ : state) {
        toolkit::MoveInList(list, down ? input::kKeyDown : input::kKeyUp);
        toolkit::DrawFileList(list, true);
        toolkit::UpdateListScrollBar(list);
        down = !down;
    }
    toolkit::FreeFileList(list);
}
BENCHMARK(BM_KeyMovesSelection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
