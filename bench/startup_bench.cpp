// Start-up to the first presented frame of the editor's screen, against a
// minimal SDL program that only opens a window of the same size and
// presents one frame. Each iteration starts a fresh process (fork), as a
// user starting the program does; the child reports the moment its frame
// is presented through a pipe, and the time from the fork to that moment
// is the iteration's time. The editor should need no more than twice the
// minimal program's time.
//
// Without a display the benchmark asks SDL for its offscreen driver, so the
// numbers then leave out what a real display server adds to both.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/Editor.h"
#include "host/Options.h"
#include "host/Sdl.h"
#include "host/Start.h"
#include "platform/Dos.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

int report_fd = -1;

[[noreturn]] void ReportAndExit() {
    const int64_t now = Clock::now().time_since_epoch().count();
    if (write(report_fd, &now, sizeof now) != sizeof now) _exit(2);
    _exit(0);
}

// The editor's screen is complete once the grid's last vertical line (x
// 480, colour 6) reaches the bottom row; the first frame presented after
// that is the one the user sees.
platform::HostHooks sdl_hooks;
void WatchPresents(platform::PollKind kind) {
    sdl_hooks.poll(kind);
    if (host::SdlInspect().presents > 0 && platform::Vram()[479 * 640 + 480] == 6) {
        ReportAndExit();
    }
}

void EditorChild(const std::string& dir) {
    platform::MachineOptions options;
    options.host_current_directory = dir;
    if (!platform::MachineReset(options)) _exit(3);
    // A cursor on the command line, so that no file dialog waits first.
    platform::DosSetParameters({"START.KUR"});
    host::SetDataDirectories();
    host::HostOptions host_options;
    std::string message;
    if (host::SdlStart(host_options, &message) != 0) _exit(4);
    sdl_hooks = platform::GetHostHooks();
    platform::HostHooks watched = sdl_hooks;
    watched.poll = WatchPresents;
    platform::SetHostHooks(watched);
    editor::EditorMain();
}

void MinimalSdlChild(const std::string&) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(4);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 1280, 960, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) _exit(4);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    ReportAndExit();
}

// A directory of its own for the runs: the configuration file goes there,
// never into the real home. The parent removes it at its exit; the
// children leave through _exit and run no exit handlers.
std::string bench_directory;
void RemoveBenchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(bench_directory, ignored);
}
std::string BenchDirectory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/zuvrol-startup-XXXXXX";
        const std::string made = mkdtemp(pattern);
        bench_directory = made;
        std::atexit(RemoveBenchDirectory);
        std::ofstream(made + "/START.KUR", std::ios::binary)
            << std::string("\x01\x01\x00\x00\x0F", 5);
        setenv("HOME", made.c_str(), 1);
        setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        return made;
    }();
    return dir;
}

void TimeChild(benchmark::State& state, void (*child)(const std::string&)) {
    const std::string dir = BenchDirectory();
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            report_fd = fds[1];
            child(dir);
            _exit(5);
        }
        close(fds[1]);
        int64_t reported = 0;
        const bool got = read(fds[0], &reported, sizeof reported) == sizeof reported;
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!got) {
            state.SkipWithError("the child presented no frame (no window could be opened?)");
            return;
        }
        const auto elapsed = Clock::duration(reported) - start.time_since_epoch();
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}

void BM_MinimalSdlFirstFrame(benchmark::State& state) { TimeChild(state, MinimalSdlChild); }
void BM_EditorFirstFrame(benchmark::State& state) { TimeChild(state, EditorChild); }

BENCHMARK(BM_MinimalSdlFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
