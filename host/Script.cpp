#include "host/Script.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/Cp852.h"
#include "platform/Keyboard.h"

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
        if (line[pos] == '#') break;
        const size_t start = pos;
        while (pos < line.size() && !IsSpace(line[pos])) ++pos;
        out.words.push_back(line.substr(start, pos - start));
    }
    return out;
}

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

}  // namespace

bool ParseScriptLine(std::string_view line, int line_number, std::vector<ScriptStep>* steps,
                     std::string* message) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Words w = SplitWords(line);
    if (w.words.empty()) return true;
    const std::string_view command = w.words[0];
    const size_t argc = w.words.size() - 1;
    ScriptStep step;
    step.line = line_number;
    auto expect = [&](size_t count, const char* usage) {
        if (argc == count) return true;
        *message = std::string(argc < count ? "missing argument" : "too many arguments") +
                   ", expected: " + usage;
        return false;
    };
    auto coordinate = [&](size_t index, int* out) {
        if (ParseInt(w.words[index], -kCoordinateLimit, kCoordinateLimit, out)) return true;
        *message = "not a whole number: " + Quoted(w.words[index]);
        return false;
    };
    if (command == "move" || command == "motion") {
        const bool move = command == "move";
        if (!expect(2, move ? "move X Y" : "motion DX DY")) return false;
        if (!coordinate(1, &step.x) || !coordinate(2, &step.y)) return false;
        step.kind = move ? StepKind::Move : StepKind::Motion;
        steps->push_back(step);
        return true;
    }
    if (command == "press" || command == "release" || command == "click") {
        const bool click = command == "click";
        if (argc == 0 || argc == 2 || argc > (click ? 3u : 1u)) {
            *message = click ? "expected: click left|right|middle [X Y]"
                             : "expected: " + std::string(command) + " left|right|middle";
            return false;
        }
        if (!ParseButton(w.words[1], &step.bits)) {
            *message = "unknown button " + Quoted(w.words[1]) + ", expected left, right or middle";
            return false;
        }
        if (click && argc == 3) {
            ScriptStep move = step;
            move.kind = StepKind::Move;
            if (!coordinate(2, &move.x) || !coordinate(3, &move.y)) return false;
            steps->push_back(move);
        }
        if (command != "release") {
            step.kind = StepKind::Press;
            steps->push_back(step);
        }
        if (command != "press") {
            step.kind = StepKind::Release;
            steps->push_back(step);
        }
        return true;
    }
    if (command == "key") {
        // The key's word is taken as written, even a "#".
        std::string_view name = line.substr(line.find("key") + 3);
        while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
        size_t end = 0;
        while (end < name.size() && !IsSpace(name[end])) ++end;
        std::string_view after = name.substr(end);
        name = name.substr(0, end);
        if (name.empty()) {
            *message = "missing argument, expected: key NAME";
            return false;
        }
        const Words trailing = SplitWords(after);
        if (!trailing.words.empty()) {
            *message = "too many arguments, expected: key NAME";
            return false;
        }
        if (!ParseKeyName(name, &step.key)) {
            *message = "unknown key " + Quoted(name);
            return false;
        }
        if (!KeyStrokeOf(step.key, &step.stroke)) {
            *message = "the keyboard has no keystroke " + Quoted(name);
            return false;
        }
        step.kind = StepKind::Key;
        steps->push_back(step);
        return true;
    }
    if (command == "type") {
        std::string_view text = line.substr(line.find("type") + 4);
        if (text.empty() || !IsSpace(text.front())) {
            *message = "missing text, expected: type TEXT";
            return false;
        }
        text.remove_prefix(1);
        if (text.empty()) {
            *message = "missing text, expected: type TEXT";
            return false;
        }
        std::vector<ScriptStep> typed;
        size_t pos = 0;
        while (pos < text.size()) {
            char32_t code = 0;
            if (!platform::DecodeUtf8(text, &pos, &code)) {
                *message = "the text is not valid UTF-8";
                return false;
            }
            step.key = KeyName{};
            step.key.character = code;
            if (!CharacterStroke(code, &step.stroke)) {
                *message = "cannot type " + CodePointName(code) + " (no code page 852 form)";
                return false;
            }
            step.kind = StepKind::Key;
            typed.push_back(step);
        }
        steps->insert(steps->end(), typed.begin(), typed.end());
        return true;
    }
    if (command == "hold" || command == "unhold") {
        if (!expect(1, (std::string(command) + " Shift|Ctrl|Alt").c_str())) return false;
        if (!ParseShiftWord(w.words[1], &step.bits)) {
            *message = "unknown modifier " + Quoted(w.words[1]) + ", expected Shift, Ctrl or Alt";
            return false;
        }
        step.kind = command == "hold" ? StepKind::Hold : StepKind::Unhold;
        steps->push_back(step);
        return true;
    }
    if (command == "shot") {
        if (!expect(1, "shot FILE.png")) return false;
        step.kind = StepKind::Shot;
        step.path = std::string(w.words[1]);
        steps->push_back(step);
        return true;
    }
    if (command == "idle") {
        if (!expect(1, "idle N")) return false;
        if (!ParseInt(w.words[1], 0, 100000000, &step.x)) {
            *message = "not a poll count: " + Quoted(w.words[1]);
            return false;
        }
        step.kind = StepKind::Idle;
        steps->push_back(step);
        return true;
    }
    *message = "unknown command " + Quoted(command) +
               " (move motion press release click key type hold unhold shot idle)";
    return false;
}

bool ParseScript(std::string_view text, const std::string& file, Script* out,
                 std::string* message) {
    *out = Script{};
    out->file = file;
    int line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++line_number;
        std::string problem;
        if (!ParseScriptLine(text.substr(pos, end - pos), line_number, &out->steps, &problem)) {
            *message = file + ":" + std::to_string(line_number) + ": " + problem;
            return false;
        }
        pos = end + 1;
    }
    return true;
}

bool LoadScript(const std::string& path, Script* out, std::string* message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *message = path + ": cannot open the script";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path, out, message);
}

PlayerAction ScriptPlayerPoll(ScriptPlayer* player, platform::PollKind kind, bool screen_changed,
                              int buffered_keys, const ScriptStep** step) {
    player->quiet_polls = screen_changed ? 0 : player->quiet_polls + 1;
    ++player->polls_since_step;
    if (player->idle_polls > 0) {
        --player->idle_polls;
        return PlayerAction::None;
    }
    const bool waiting = kind == platform::PollKind::RawKey ||
                         (buffered_keys == 0 && player->quiet_polls >= kQuietPolls) ||
                         player->polls_since_step >= kMaxPollsPerStep;
    if (!waiting) return PlayerAction::None;
    const size_t count = player->script != nullptr ? player->script->steps.size() : 0;
    if (player->next >= count) return PlayerAction::Finished;
    *step = &player->script->steps[player->next++];
    // The program has not seen the step yet: it must be waiting anew.
    player->quiet_polls = 0;
    player->polls_since_step = 0;
    if ((*step)->kind == StepKind::Idle) player->idle_polls = uint64_t((*step)->x);
    return PlayerAction::Apply;
}

}  // namespace host
