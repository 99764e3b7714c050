/*
 * Turns script text into a flat list of steps, then hands them out one at a time as the program
 * polls. LoadScript reads the file and passes its text to ParseScript, which feeds each line to
 * ParseScriptLine; that looks up the first word in a command table and lets the matching parser
 * append steps. Parsing stops at the first bad line with a file:line message. Playback is
 * separate: ScriptPlayerPoll is called once per poll, keeps its counters in the ScriptPlayer, and
 * releases a step only when the program seems to be waiting for input.
 */
#include "host/Script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>

#include "platform/Cp852.h"
#include "platform/KeyboardBios.h"

namespace host {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line up to the comment.
struct Words {
    std::vector<std::string_view> words;
};

Words SplitWords(std::string_view line) {
    Words out;
    size_t pos = 0;
    while (true) {
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos >= line.size()) break;
        // Only a '#' that begins a word starts a comment: "shot a#b.png" keeps its file name
        // whole, while "shot a.png #b" has two words.
        if (line[pos] == '#') break;
        const size_t start = pos;
        while (pos < line.size() && !IsSpace(line[pos])) ++pos;
        out.words.push_back(line.substr(start, pos - start));
    }
    return out;
}

// Accepts a word only if all of it is a number from min to max; *out is untouched otherwise. "12x"
// fails because from_chars stops before the end of the word, "+5" because from_chars takes no plus
// sign, and a value too big for long through result.ec.
bool ParseInt(std::string_view word, long min, long max, int* out) {
    long value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) return false;
    if (value < min || value > max) return false;
    *out = int(value);
    return true;
}

bool ParseButton(std::string_view word, uint16_t* bit) {
    if (word == "left")
        *bit = 1;
    else if (word == "right")
        *bit = 2;
    else if (word == "middle")
        *bit = 4;
    else
        return false;
    return true;
}

bool ParseShiftWord(std::string_view word, uint16_t* flag) {
    std::string lower(word);
    // The cast to uint8_t matters: tolower is undefined for the negative values a plain char can
    // hold for bytes above 127.
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    if (lower == "shift")
        *flag = platform::kShiftLeft;
    else if (lower == "ctrl")
        *flag = platform::kCtrl;
    else if (lower == "alt")
        *flag = platform::kAlt;
    else
        return false;
    return true;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string CodePointName(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(code));
    return buffer;
}

// Coordinates and motions stay far inside int, whatever the script says.
constexpr long kCoordinateLimit = 1000000;

// One line on its way to steps: its words, the raw line for the commands
// that take their text as written, the step filled so far, and where the
// steps and a complaint go.
struct LineParse {
    // A view into the caller's text, as are w and command, so the text must outlive the parse.
    // Steps are kept longer, so whatever goes into one has to be a copy.
    std::string_view line;
    Words w;
    std::string_view command;
    size_t argc = 0;  // words after the command
    ScriptStep step;
    std::vector<ScriptStep>* steps = nullptr;
    std::string* message = nullptr;

    bool Fail(std::string text) {
        *message = std::move(text);
        return false;
    }
    bool Expect(size_t count, const std::string& usage) {
        // Success also guarantees that words[1] to words[count] exist, which the parsers rely on
        // when they index them without another check.
        if (argc == count) return true;
        return Fail(std::string(argc < count ? "missing argument" : "too many arguments") +
                    ", expected: " + usage);
    }
    bool Coordinate(size_t index, int* out) {
        if (ParseInt(w.words[index], -kCoordinateLimit, kCoordinateLimit, out)) return true;
        return Fail("not a whole number: " + Quoted(w.words[index]));
    }
    // Pushes a copy of step, so one line can add several steps that share the fields filled so
    // far.
    bool Add(StepKind kind) {
        step.kind = kind;
        steps->push_back(step);
        return true;
    }
};

// move X Y, motion DX DY.
bool ParseMoveLine(LineParse& p) {
    const bool move = p.command == "move";
    if (!p.Expect(2, move ? "move X Y" : "motion DX DY")) return false;
    if (!p.Coordinate(1, &p.step.x) || !p.Coordinate(2, &p.step.y)) return false;
    return p.Add(move ? StepKind::Move : StepKind::Motion);
}

// press B, release B, click B [X Y]: a click is an optional move, a press
// and a release.
bool ParseButtonLine(LineParse& p) {
    const bool click = p.command == "click";
    // Two arguments are refused even for click, since that would be an X without its Y.
    if (p.argc == 0 || p.argc == 2 || p.argc > (click ? 3u : 1u)) {
        return p.Fail(click ? "expected: click left|right|middle [X Y]"
                            : "expected: " + std::string(p.command) + " left|right|middle");
    }
    if (!ParseButton(p.w.words[1], &p.step.bits)) {
        return p.Fail("unknown button " + Quoted(p.w.words[1]) +
                      ", expected left, right or middle");
    }
    if (click && p.argc == 3) {
        // The move gets its own copy, and both coordinates are parsed before anything is pushed,
        // so a bad Y leaves the list as it was. "click left 5 6" becomes Move to 5,6, then Press
        // and Release with bit 1.
        ScriptStep move = p.step;
        move.kind = StepKind::Move;
        if (!p.Coordinate(2, &move.x) || !p.Coordinate(3, &move.y)) return false;
        p.steps->push_back(move);
    }
    if (p.command != "release") p.Add(StepKind::Press);
    if (p.command != "press") p.Add(StepKind::Release);
    return true;
}

// key NAME. The key's word is taken as written, even a "#".
bool ParseKeyLine(LineParse& p) {
    // Works on the raw line because SplitWords would drop a '#' key as a comment. The first "key"
    // found is the command itself, as only blanks can stand before it. "key # # note" thus gives
    // the key "#" and ignores the note.
    std::string_view name = p.line.substr(p.line.find("key") + 3);
    while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
    size_t end = 0;
    while (end < name.size() && !IsSpace(name[end])) ++end;
    std::string_view after = name.substr(end);
    name = name.substr(0, end);
    if (name.empty()) return p.Fail("missing argument, expected: key NAME");
    const Words trailing = SplitWords(after);
    if (!trailing.words.empty()) return p.Fail("too many arguments, expected: key NAME");
    if (!ParseKeyName(name, &p.step.key)) return p.Fail("unknown key " + Quoted(name));
    if (!KeyStrokeOf(p.step.key, &p.step.stroke)) {
        return p.Fail("the keyboard has no keystroke " + Quoted(name));
    }
    return p.Add(StepKind::Key);
}

// type TEXT: every character after the one space is a keystroke of its own;
// nothing is added unless the whole text can be typed.
bool ParseTypeLine(LineParse& p) {
    std::string_view text = p.line.substr(p.line.find("type") + 4);
    if (text.empty() || !IsSpace(text.front())) return p.Fail("missing text, expected: type TEXT");
    // Removes exactly one blank, so further ones are typed: two spaces before "a" give a space and
    // then an "a". A '#' in the text is typed as well.
    text.remove_prefix(1);
    if (text.empty()) return p.Fail("missing text, expected: type TEXT");
    // Steps gather here first. In "a€" the "a" converts but the euro sign has no code page 852
    // form, so the line fails and neither reaches p.steps.
    std::vector<ScriptStep> typed;
    ScriptStep& step = p.step;
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        if (!platform::DecodeUtf8(text, &pos, &code)) {
            return p.Fail("the text is not valid UTF-8");
        }
        step.key = KeyName{};
        step.key.character = code;
        if (!CharacterStroke(code, &step.stroke)) {
            return p.Fail("cannot type " + CodePointName(code) + " (no code page 852 form)");
        }
        step.kind = StepKind::Key;
        typed.push_back(step);
    }
    p.steps->insert(p.steps->end(), typed.begin(), typed.end());
    return true;
}

// hold M, unhold M.
bool ParseHoldLine(LineParse& p) {
    if (!p.Expect(1, std::string(p.command) + " Shift|Ctrl|Alt")) return false;
    if (!ParseShiftWord(p.w.words[1], &p.step.bits)) {
        return p.Fail("unknown modifier " + Quoted(p.w.words[1]) + ", expected Shift, Ctrl or Alt");
    }
    return p.Add(p.command == "hold" ? StepKind::Hold : StepKind::Unhold);
}

// shot FILE.png.
bool ParseShotLine(LineParse& p) {
    if (!p.Expect(1, "shot FILE.png")) return false;
    p.step.path = std::string(p.w.words[1]);
    return p.Add(StepKind::Shot);
}

// idle N.
bool ParseIdleLine(LineParse& p) {
    if (!p.Expect(1, "idle N")) return false;
    // The count travels in step.x. Negative values must be refused here, because ScriptPlayerPoll
    // casts it to uint64_t, where -1 would become an almost endless wait.
    if (!ParseInt(p.w.words[1], 0, 100000000, &p.step.x)) {
        return p.Fail("not a poll count: " + Quoted(p.w.words[1]));
    }
    return p.Add(StepKind::Idle);
}

struct CommandParser {
    std::string_view command;
    bool (*parse)(LineParse& p);
};
// Names match exactly, case included. A new command needs an entry here and a place in the list of
// the unknown-command message below.
constexpr CommandParser kCommands[] = {
    {"move", ParseMoveLine},      {"motion", ParseMoveLine},  {"press", ParseButtonLine},
    {"release", ParseButtonLine}, {"click", ParseButtonLine}, {"key", ParseKeyLine},
    {"type", ParseTypeLine},      {"hold", ParseHoldLine},    {"unhold", ParseHoldLine},
    {"shot", ParseShotLine},      {"idle", ParseIdleLine},
};

}  // namespace

bool ParseScriptLine(std::string_view line, int line_number, std::vector<ScriptStep>* steps,
                     std::string* message) {
    // Needed for files with CR LF line ends: the type command takes the rest of the line as
    // written and would otherwise include the CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineParse p;
    p.line = line;
    p.w = SplitWords(line);
    // Blank and comment-only lines succeed without adding a step.
    if (p.w.words.empty()) return true;
    p.command = p.w.words[0];
    p.argc = p.w.words.size() - 1;
    p.step.line = line_number;
    p.steps = steps;
    p.message = message;
    for (const CommandParser& c : kCommands) {
        if (c.command == p.command) return c.parse(p);
    }
    return p.Fail("unknown command " + Quoted(p.command) +
                  " (move motion press release click key type hold unhold shot idle)");
}

bool ParseScript(std::string_view text, const std::string& file, Script* out,
                 std::string* message) {
    *out = Script{};
    out->file = file;
    int line_number = 0;
    size_t pos = 0;
    // The <= lets the loop end by itself: a last line without a newline sets pos to size + 1.
    // Empty text, or text ending in a newline, yields one more empty line, which adds nothing.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++line_number;
        std::string problem;
        // On failure *out still holds the steps of the earlier lines, so callers must go by the
        // return value.
        if (!ParseScriptLine(text.substr(pos, end - pos), line_number, &out->steps, &problem)) {
            *message = file + ":" + std::to_string(line_number) + ": " + problem;
            return false;
        }
        pos = end + 1;
    }
    return true;
}

bool LoadScript(const std::string& path, Script* out, std::string* message) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *message = path + ": cannot open the script";
        return false;
    }
    // Reading stops at the limit, so that a device or an endless pipe given
    // as the script cannot fill the memory.
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is no error, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            *message = path + ": cannot read the script";
            return false;
        }
        if (n == 0) break;
        text.append(buffer, size_t(n));
        if (text.size() > kMaxScriptBytes) {
            ::close(fd);
            *message = path + ": the script is larger than " +
                       std::to_string(kMaxScriptBytes >> 20) + " MB";
            return false;
        }
    }
    ::close(fd);
    return ParseScript(text, path, out, message);
}

// Sets *step only when it returns Apply. The pointer leads into the script's own vector, so the
// script must stay alive and unchanged while it is used.
PlayerAction ScriptPlayerPoll(ScriptPlayer* player, platform::PollKind kind, bool screen_changed,
                              int buffered_keys, const ScriptStep** step) {
    player->quiet_polls = screen_changed ? 0 : player->quiet_polls + 1;
    ++player->polls_since_step;
    // The counters above keep running during an idle, so its polls also count towards the quiet
    // ones. After "idle 3" the next step can come at the fourth poll if that is a raw key wait;
    // otherwise it still needs kQuietPolls quiet polls.
    if (player->idle_polls > 0) {
        --player->idle_polls;
        return PlayerAction::None;
    }
    // A raw key poll counts as waiting at once. Other polls need an empty key buffer and a picture
    // that has stayed the same for kQuietPolls polls. The kMaxPollsPerStep cap keeps the script
    // moving when the screen never settles, as with an animation.
    const bool waiting = kind == platform::PollKind::RawKey ||
                         (buffered_keys == 0 && player->quiet_polls >= kQuietPolls) ||
                         player->polls_since_step >= kMaxPollsPerStep;
    if (!waiting) return PlayerAction::None;
    const size_t count = player->script != nullptr ? player->script->steps.size() : 0;
    // Reached only once the program waits again, so the last step gets its reaction time before
    // Finished. A null script counts as having no steps.
    if (player->next >= count) return PlayerAction::Finished;
    *step = &player->script->steps[player->next++];
    // The program has not seen the step yet: it must be waiting anew.
    player->quiet_polls = 0;
    player->polls_since_step = 0;
    if ((*step)->kind == StepKind::Idle) player->idle_polls = uint64_t((*step)->x);
    return PlayerAction::Apply;
}

}  // namespace host
