/*
 * Starts the executable in an offscreen SDL window and reads back what it presented. Both public
 * runners go through Run, which writes the events and the pointer file before the start;
 * ReadFrameLog and ReadFrame then need the frames directory that only RunInWindowWithFrames
 * creates.
 */
#include "tests/support/SdlRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace support {
namespace {

RunResult Run(const std::vector<std::string>& args, const std::string& events,
              const std::vector<std::string>& env, bool frames) {
    // The caller's entries come last, and the child sets them in order, so a repeated name
    // overrides these defaults.
    std::vector<std::string> all = {"SDL_VIDEODRIVER=offscreen", "ZUVROL_SDL_EVENTS=events.txt"};
    all.insert(all.end(), env.begin(), env.end());
    return RunExecutable(args, all, [&](const std::string& dir) {
        std::ofstream(dir + "/events.txt") << events;
        if (frames) std::filesystem::create_directory(dir + "/frames");
        std::filesystem::copy_file(ZUVROL_BUILD_DATA_DIR "/stdsipka.kur", dir + "/stdsipka.kur");
    });
}

}  // namespace

RunResult RunInWindow(const std::vector<std::string>& args, const std::string& events,
                      const std::vector<std::string>& env) {
    return Run(args, events, env, false);
}

RunResult RunInWindowWithFrames(const std::vector<std::string>& args, const std::string& events) {
    return Run(args, events, {"ZUVROL_SDL_FRAMES=frames"}, true);
}

std::vector<FrameLogEntry> ReadFrameLog(const RunResult& run, bool with_compares) {
    std::vector<FrameLogEntry> entries;
    std::ifstream in(run.Path("frames/log.txt"));
    std::string word;
    int number = 0;
    // Reading stops at the first entry that is not a word and a number, or at once when the log is
    // absent, giving an empty list.
    while (in >> word >> number) {
        const bool compare = word == "compare";
        if (compare && !with_compares) continue;
        entries.push_back({word == "present", number, compare});
    }
    return entries;
}

host::Picture ReadFrame(const RunResult& run, int number) {
    return ReadIndexedPng(run.Path("frames/frame-" + std::to_string(number) + ".png"));
}

void ExpectCellFivePainted(const host::Picture& shot) {
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    auto at = [&](int x, int y) { return int(shot.indices[size_t(y) * 640 + size_t(x)]); };
    // Cell 5 has its lines at 50 and 60, so 51 and 59 are its inner corners; 61 and 41 lie in the
    // diagonal neighbours.
    EXPECT_EQ(at(51, 51), 15);
    EXPECT_EQ(at(59, 59), 15);
    EXPECT_EQ(at(61, 61), 5);
    EXPECT_EQ(at(41, 41), 5);
}

}  // namespace support
