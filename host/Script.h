// The headless input script: one event per line, "#" starts a comment.
//   move X Y          pointer to screen pixel (X, Y)
//   motion DX DY      relative motion in mickeys
//   press B / release B   B = left, right, middle
//   click B [X Y]     optional move, then press, then release
//   key K             one keystroke (see Keys.h for the names); its Shift,
//                     Ctrl and Alt are down in the shift flags until the
//                     next step, as a person holds them while pressing K
//   type TEXT         every character of TEXT as its own keystroke
//   hold M / unhold M keep Shift, Ctrl or Alt down in the shift flags
//   shot FILE.png     write the visible screen now
//   idle N            deliver nothing during N more polls
// A "#" that begins a word starts the comment; the argument of "key" and
// the text of "type" are taken as written, so "key #" and "type a # b" type
// the "#".
//
// The script is parsed completely before the program starts, into steps of
// one machine event each (a click is three), so a mistake on line 90 is
// reported before line 1 runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Keys.h"
#include "platform/Host.h"

namespace host {

enum class StepKind : uint8_t { Move, Motion, Press, Release, Key, Hold, Unhold, Shot, Idle };

struct ScriptStep {
    StepKind kind = StepKind::Idle;
    int line = 0;
    int x = 0, y = 0;   // Move: pixel; Motion: mickeys; Idle: x = polls
    uint16_t bits = 0;  // Press/Release: button bit; Hold/Unhold: shift flag
    KeyName key;        // Key: as written, for hosts that rebuild the event
    KeyStroke stroke;   // Key: the BIOS pair
    std::string path;   // Shot
};

struct Script {
    std::string file;  // for messages
    std::vector<ScriptStep> steps;
};

// Parses one line (without its line end) and appends its steps. On an error
// returns false with a message (no file or line number in it).
bool ParseScriptLine(std::string_view line, int line_number, std::vector<ScriptStep>* steps,
                     std::string* message);
// Parses a whole script; on an error *message is "FILE:LINE: what".
bool ParseScript(std::string_view text, const std::string& file, Script* out, std::string* message);
// Reads and parses a script file of at most kMaxScriptBytes; a larger file,
// a device or an endless pipe is refused with a message.
inline constexpr size_t kMaxScriptBytes = size_t(1) << 20;
bool LoadScript(const std::string& path, Script* out, std::string* message);

// Pacing, so that a script behaves like a person who waits for the screen.
// A step is due at a poll when the program is waiting: the keyboard buffer
// is empty and it has polled 16 times in a row without changing the screen
// or the DAC, or 1,000 polls have passed since the previous step; while it
// waits in a raw key read, at once.
struct ScriptPlayer {
    const Script* script = nullptr;
    size_t next = 0;
    int quiet_polls = 0;
    uint64_t polls_since_step = 0;
    uint64_t idle_polls = 0;
};

inline constexpr int kQuietPolls = 16;
inline constexpr uint64_t kMaxPollsPerStep = 1000;

enum class PlayerAction : uint8_t { None, Apply, Finished };

// Called at every poll with whether the visible screen changed since the
// previous poll and how many keys wait in the buffer. Apply: *step is the
// step to deliver now. Finished: the script is used up and the program waits.
PlayerAction ScriptPlayerPoll(ScriptPlayer* player, platform::PollKind kind, bool screen_changed,
                              int buffered_keys, const ScriptStep** step);

}  // namespace host
