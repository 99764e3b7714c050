// The headless script: which lines parse into which steps, which are
// refused with which message, and how the player paces the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Script.h"
#include "platform/KeyboardBios.h"

namespace {

using host::StepKind;

// A step written compactly: kind, x, y, bits, key character, key scan code.
struct Expected {
    StepKind kind;
    // The defaults let a table row stop at the last field it needs. A Move row gives two numbers,
    // while a Key row has to fill x, y and bits with zeros to reach its character.
    int x = 0, y = 0;
    // Holds a button for Press and Release, with 1 for left, 2 for right and 4 for middle, or a
    // platform modifier flag for Hold and Unhold.
    uint16_t bits = 0;
    int character = 0, scan_code = 0;
    const char* path = "";
};

// An empty list of steps means that the line is accepted and produces nothing, as for a blank line
// or a comment. That differs from a refusal, where parsing returns false.
struct GoodCase {
    const char* line;
    std::vector<Expected> steps;
};

TEST(ScriptLines, GoodLinesBecomeTheirSteps) {
    const GoodCase cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"move 10 20", {{StepKind::Move, 10, 20}}},
        {"  move\t-5 479   # off the left edge", {{StepKind::Move, -5, 479}}},
        {"move 1 2\r", {{StepKind::Move, 1, 2}}},
        {"motion -3 4", {{StepKind::Motion, -3, 4}}},
        {"press left", {{StepKind::Press, 0, 0, 1}}},
        {"release right", {{StepKind::Release, 0, 0, 2}}},
        {"click middle", {{StepKind::Press, 0, 0, 4}, {StepKind::Release, 0, 0, 4}}},
        {"click left 15 25",
         {{StepKind::Move, 15, 25, 1}, {StepKind::Press, 0, 0, 1}, {StepKind::Release, 0, 0, 1}}},
        {"key Esc", {{StepKind::Key, 0, 0, 0, 0x1B, 0x01}}},
        {"key F2 # save", {{StepKind::Key, 0, 0, 0, 0, 0x3C}}},
        {"key #", {{StepKind::Key, 0, 0, 0, '#', 0x04}}},
        {"key Ctrl+c", {{StepKind::Key, 0, 0, 0, 0x03, 0x2E}}},
        {"type aB", {{StepKind::Key, 0, 0, 0, 'a', 0x1E}, {StepKind::Key, 0, 0, 0, 'B', 0x30}}},
        {"type ž #1",
         {{StepKind::Key, 0, 0, 0, 0xA7, 0},
          {StepKind::Key, 0, 0, 0, ' ', 0x39},
          {StepKind::Key, 0, 0, 0, '#', 0x04},
          {StepKind::Key, 0, 0, 0, '1', 0x02}}},
        {"hold Shift", {{StepKind::Hold, 0, 0, platform::kShiftLeft}}},
        {"unhold ctrl", {{StepKind::Unhold, 0, 0, platform::kCtrl}}},
        {"hold Alt", {{StepKind::Hold, 0, 0, platform::kAlt}}},
        {"shot out/a.png", {{StepKind::Shot, 0, 0, 0, 0, 0, "out/a.png"}}},
        {"idle 0", {{StepKind::Idle, 0}}},
        {"idle 2500", {{StepKind::Idle, 2500}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<host::ScriptStep> steps;
        std::string message;
        // The 7 is an arbitrary line number. It comes back in every step below, which shows that
        // the parser stores the number it is given and does not count for itself.
        ASSERT_TRUE(host::ParseScriptLine(c.line, 7, &steps, &message)) << message;
        // This has to stop the test on a mismatch, because the loop indexes the expected steps by
        // the position of the parsed ones.
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            const Expected& e = c.steps[i];
            EXPECT_EQ(steps[i].kind, e.kind) << i;
            EXPECT_EQ(steps[i].line, 7);
            // A keystroke is compared by both halves, since either may be zero: F2 gives character
            // 0 with scan code 0x3C, and the typed ž gives character 0xA7 with scan code 0. The
            // other fields are not looked at for a key.
            if (e.kind == StepKind::Key) {
                EXPECT_EQ(steps[i].stroke.character, e.character) << i;
                EXPECT_EQ(steps[i].stroke.scan_code, e.scan_code) << i;
                continue;
            }
            // These kinds carry numbers in x and y. Idle keeps its poll count in x, so "idle 2500"
            // is expected as x = 2500 and y = 0.
            if (e.kind == StepKind::Move || e.kind == StepKind::Motion ||
                e.kind == StepKind::Idle) {
                EXPECT_EQ(steps[i].x, e.x) << i;
                EXPECT_EQ(steps[i].y, e.y) << i;
            } else {
                EXPECT_EQ(steps[i].bits, e.bits) << i;
            }
            // Reached for every kind but Key, so it also checks that steps other than Shot leave
            // the path empty.
            EXPECT_EQ(steps[i].path, e.path) << i;
        }
    }
}

struct BadCase {
    const char* line;
    const char* message;  // a part of the message
};

TEST(ScriptLines, BadLinesAreRefusedWithAReason) {
    const BadCase cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Move 1 2", "unknown command"},
        {"move 1", "missing argument"},
        {"move 1 2 3", "too many arguments"},
        {"move 1 x", "not a whole number: 'x'"},
        {"move 1.5 2", "not a whole number"},
        {"move 99999999999 2", "not a whole number"},
        {"motion", "missing argument"},
        {"press", "expected: press left|right|middle"},
        {"press up", "unknown button 'up'"},
        {"release left right", "expected"},
        {"click left 5", "expected: click"},
        {"click left 5 y", "not a whole number"},
        {"key", "missing argument"},
        {"key F13", "unknown key 'F13'"},
        {"key Ctrl+1", "no keystroke 'Ctrl+1'"},
        {"key a b", "too many arguments"},
        {"type", "missing text"},
        {"type ", "missing text"},
        {"type €", "cannot type U+20AC"},
        {"type \xC3(", "not valid UTF-8"},
        {"hold Meta", "unknown modifier 'Meta'"},
        {"unhold", "missing argument"},
        {"shot", "missing argument"},
        {"idle -1", "not a poll count"},
        {"idle many", "not a poll count"},
    };
    // The output vector and the message are fresh for each row, so neither can carry something
    // over from the row before.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<host::ScriptStep> steps;
        std::string message;
        ASSERT_FALSE(host::ParseScriptLine(c.line, 1, &steps, &message));
        // Only a part has to match, so a row pins the reason for the refusal and leaves the rest
        // of the wording free.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A refused line must leave no partial result. "click left 5 y" has a good button and a
        // good x before the bad y, and still no step may remain.
        EXPECT_TRUE(steps.empty());
    }
}

TEST(ScriptFile, AnErrorNamesFileAndLine) {
    host::Script script;
    std::string message;
    ASSERT_FALSE(host::ParseScript("move 1 2\n\n# fine\r\nclick left\nkey Enterr\nmove 3 4\n",
                                   "paint.txt", &script, &message));
    // rfind with start position 0 can match only at the beginning, so this asks whether the
    // message starts with the file name and line number.
    EXPECT_EQ(message.rfind("paint.txt:5: unknown key 'Enterr'", 0), 0u) << message;

    ASSERT_TRUE(
        host::ParseScript("move 1 2\r\nclick left\nkey Enter", "ok.txt", &script, &message));
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[3].line, 3);

    EXPECT_FALSE(host::LoadScript("/nonexistent/script.txt", &script, &message));
    EXPECT_NE(message.find("/nonexistent/script.txt"), std::string::npos);
    // A device that never ends is refused at the size limit.
    EXPECT_FALSE(host::LoadScript("/dev/zero", &script, &message));
    EXPECT_EQ(message, "/dev/zero: the script is larger than 1 MB");
}

// Drives a player over a made-up run: the program changes the screen on
// the polls listed in busy, has keys waiting on the polls in keys_waiting,
// and waits in a raw key read on the polls in raw. Returns the poll numbers
// (from 1) at which a step was applied, and the one at which the player
// finished (0 if it did not within the run).
struct PlayLog {
    std::vector<int> applied;
    int finished = 0;
};

PlayLog Play(const std::string& text, int polls, const std::vector<int>& busy = {},
             const std::vector<int>& raw = {}, const std::vector<int>& keys_waiting = {}) {
    host::Script script;
    std::string message;
    // An EXPECT is used because an ASSERT returns without a value and so does not compile in a
    // function that returns a PlayLog.
    EXPECT_TRUE(host::ParseScript(text, "t", &script, &message)) << message;
    host::ScriptPlayer player;
    // The player keeps a pointer to the script, so the script must outlive it. Both are locals
    // here and last for the whole run.
    player.script = &script;
    PlayLog run;
    auto has = [](const std::vector<int>& list, int poll) {
        for (int p : list) {
            if (p == poll) return true;
        }
        return false;
    };
    // Polls are numbered from 1, and the run ends early once the player reports that it has
    // finished. A finish of 0 therefore means that the poll limit was reached first.
    for (int poll = 1; poll <= polls && run.finished == 0; ++poll) {
        const host::ScriptStep* step = nullptr;
        // A poll listed in raw stands for a program blocked on a key. Every other poll looks like
        // one that reads the mouse state.
        const auto kind =
            has(raw, poll) ? platform::PollKind::RawKey : platform::PollKind::MouseState;
        // The step handed back is not examined. Only the poll at which the player answers is
        // recorded, since these tests are about timing.
        switch (host::ScriptPlayerPoll(&player, kind, has(busy, poll),
                                       has(keys_waiting, poll) ? 1 : 0, &step)) {
            case host::PlayerAction::Apply:
                run.applied.push_back(poll);
                break;
            case host::PlayerAction::Finished:
                run.finished = poll;
                break;
            case host::PlayerAction::None:
                break;
        }
    }
    return run;
}

// Both ends are included, so Range(17, 20) is four polls.
std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

TEST(ScriptPacing, AStepWaitsForSixteenQuietPolls) {
    const PlayLog run = Play("move 1 1\nmove 2 2\n", 100);
    EXPECT_EQ(run.applied, (std::vector<int>{16, 32}));
    // Finishing needs its own sixteen quiet polls after the last step: 16, 32, then 48.
    EXPECT_EQ(run.finished, 48);
}

TEST(ScriptPacing, DrawingPostponesTheNextStep) {
    // The program redraws on polls 17..20 after the first step.
    const PlayLog run = Play("move 1 1\nmove 2 2\n", 100, Range(17, 20));
    // A busy poll starts the quiet count again. The last one is 20, so the second step comes at 20
    // + 16 = 36 and not at 32.
    EXPECT_EQ(run.applied, (std::vector<int>{16, 36}));
}

TEST(ScriptPacing, WaitingKeysPostponeTheNextStep) {
    const PlayLog run = Play("key a\nkey b\n", 100, {}, {}, Range(17, 40));
    // Waiting keys hold a step back but do not restart the quiet count. By poll 40 more than
    // sixteen quiet polls have passed, so the step goes out at 41, the first poll with no key
    // waiting, and not at 56.
    EXPECT_EQ(run.applied, (std::vector<int>{16, 41}));
}

TEST(ScriptPacing, AProgramThatNeverRestsGetsAStepEveryThousandPolls) {
    const PlayLog run = Play("press left\nrelease left\n", 2500, Range(1, 2500));
    EXPECT_EQ(run.applied, (std::vector<int>{1000, 2000}));
    // With every poll busy the quiet count never reaches sixteen, and the run of 2500 polls ends
    // before a third thousand is complete, so the player has not finished.
    EXPECT_EQ(run.finished, 0);
}

TEST(ScriptPacing, ARawKeyReadTakesTheNextStepAtOnce) {
    const PlayLog run = Play("key a\nkey b\nkey c\n", 100, {}, {3, 4, 5, 6});
    // No quiet polls are needed between raw reads: polls 3, 4 and 5 each take one key, and the raw
    // read at 6 finds the script used up and finishes it.
    EXPECT_EQ(run.applied, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(run.finished, 6);
}

TEST(ScriptPacing, IdleDeliversNothingForItsPolls) {
    // Quiet polls and even a raw key read wait until the idle polls are over.
    const PlayLog run = Play("idle 50\nkey a\n", 200, {}, {30});
    // The idle step itself is applied at 16 and covers the next fifty polls, 17 to 66. The raw
    // read at 30 falls among them and gets nothing, and the key follows at 67 without sixteen
    // further quiet polls.
    EXPECT_EQ(run.applied, (std::vector<int>{16, 67}));
}

TEST(ScriptPacing, AnEmptyScriptFinishesAtTheFirstWait) {
    EXPECT_EQ(Play("", 100).finished, 16);
    // A raw key read ends an empty script at once, at poll 2, just as it would take a step at
    // once.
    EXPECT_EQ(Play("# nothing\n", 100, {}, {2}).finished, 2);
}

}  // namespace
