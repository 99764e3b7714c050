// Helpers for the tests of the window host: the program run in a real SDL
// window on the offscreen video driver, with a script's lines pushed into
// SDL's queue as a person's mouse and keyboard would cause them, and the
// host's log of presented frames read back.
#pragma once

#include <string>
#include <vector>

#include "host/IndexedPng.h"
#include "tests/support/Support.h"

namespace support {

// Runs the zuvrol executable with these arguments in a window on SDL's
// offscreen driver, with the events (lines in the headless host's script
// format) in events.txt for the host's event seam and the standard pointer
// copied into the run's directory as stdsipka.kur. env adds NAME=VALUE
// entries after the ones that set this up.
RunResult RunInWindow(const std::vector<std::string>& args, const std::string& events,
                      const std::vector<std::string>& env = {});
// The same with the host's frame log (ZUVROL_SDL_FRAMES) kept in the run's
// frames/ directory.
RunResult RunInWindowWithFrames(const std::vector<std::string>& args, const std::string& events);

// One line of the frame log: a present with its frame's number, a script
// step with its line, or (when asked for) a frame check that compared rows
// of the picture, with the count of such checks so far.
struct FrameLogEntry {
    bool present = false;
    int number = 0;
    bool compare = false;
};
// The frame log of a run made by RunInWindowWithFrames, in order.
std::vector<FrameLogEntry> ReadFrameLog(const RunResult& run, bool with_compares = false);
// A picture the window presented, by its number in the frame log.
host::Picture ReadFrame(const RunResult& run, int number);

// Checks a 640 x 480 screenshot of the editor after a click on cell (5, 5)
// of the grid: the cell in the pen colour 15, its neighbours still on the
// background 5. Call it under ASSERT_NO_FATAL_FAILURE; a picture of
// another size is a fatal failure.
void ExpectCellFivePainted(const host::Picture& shot);

}  // namespace support
