// Message, question and input boxes, used as a user uses them: a headless
// script clicks and types while the box runs its own loop. Each case
// checks what the box returned, that the whole script was used (the box
// neither returned early nor waited for more), and that the screen is
// exactly as before once the box has closed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Text.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;

using support::Screen;
using support::SqueezeHeap;
constexpr int kWidth = support::kScreenWidth, kHeight = support::kScreenHeight;
constexpr uint8_t kBackground = 3;

bool ScriptUsedUp() { return support::ScriptStepsLeft() == 0; }

// The bounding box of the pixels that differ from the flat background.
support::ChangedBox DrawnBounds(const host::Picture& image) {
    return support::Changed(std::vector<uint8_t>(image.indices.size(), kBackground), image.indices);
}

// The boxes the answer cases use, and where their buttons are. A message
// "%%nChyba%%NSoubor nelze otevřít.|Zkontrolujte jméno." lies at 235..413
// x 195..263 with its OK button at 297..319 x 240..258. The question
// "Smazat soubor?" lies at 247..401 x 200..258 with Ano at 277..307 and Ne
// at 326..348, both 235..253. The goldens show these layouts.
const auto kMessage = "%%nChyba%%NSoubor nelze otevřít.|Zkontrolujte jméno."_cp852;
const auto kQuestion = "Smazat soubor?"_cp852;

enum class Kind { Message, Question };

struct BoxSetup {
    bool texts = true;
    bool busy_background = true;  // a pattern that shows any restore error
};

class BoxTest : public testing::Test {
  protected:
    void Start(const BoxSetup& setup = {}) {
        platform::MachineOptions options;
        ASSERT_TRUE(support::StartToolkit(options, setup.texts));
        display::SelectFont(toolkit::DefaultFont(), true);
        if (setup.busy_background) {
            support::FillPattern();
        } else {
            std::fill_n(platform::Vram(), kWidth * kHeight, kBackground);
        }
        before_ = Screen();
    }
    void TearDown() override { support::StopScript(); }
    // The pointer is hidden before and after every box, so the screen must
    // come back byte for byte.
    void ExpectScreenRestored() {
        EXPECT_FALSE(input::PointerShown());
        EXPECT_TRUE(Screen() == before_) << "the box left a trace on the screen";
    }
    // Runs the box of the kind under the script installed and checks the
    // answer (a message always answers true), that the whole script was
    // used and that the screen came back.
    void ExpectAnswer(Kind kind, bool expected) {
        bool answer = true;
        if (kind == Kind::Message) {
            toolkit::ShowMessage(kMessage);
        } else {
            answer = toolkit::AskQuestion(kQuestion);
        }
        EXPECT_EQ(answer, expected);
        EXPECT_TRUE(ScriptUsedUp());
        ExpectScreenRestored();
    }
    std::string Shot(const char* name) const { return dir_ + "/" + name + ".png"; }

    support::TempDir temp_{"zuvrol-boxes"};
    const std::string dir_ = temp_.path;
    std::vector<uint8_t> before_;
};

struct AnswerCase {
    const char* name;
    Kind kind;
    const char* script;
    bool answer;  // a message always answers true
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class BoxAnswers : public BoxTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BoxAnswers, AnswerAsTheUserChose) {
    const AnswerCase& c = GetParam();
    Start();
    ASSERT_TRUE(support::DriveScript(c.script));
    ExpectAnswer(c.kind, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxAnswers,
    testing::Values(AnswerCase{"message_click", Kind::Message, "click left 308 249", true},
                    AnswerCase{"message_enter", Kind::Message, "key Enter", true},
                    AnswerCase{"message_space", Kind::Message, "key Space", true},
                    AnswerCase{"message_letter_raised", Kind::Message, "type o", true},
                    // Esc, other letters, an extended key whose scan code is the letter
                    // O (End), a click beside the button and a click dragged off it
                    // answer nothing.
                    AnswerCase{
                        "message_ignores_the_rest", Kind::Message,
                        "key Esc\ntype x\nkey End\nclick left 330 249\nmove 308 249\npress left\n"
                        "move 360 249\nrelease left\nkey Enter",
                        true},
                    AnswerCase{"question_click_yes", Kind::Question, "click left 290 244", true},
                    AnswerCase{"question_click_no", Kind::Question, "click left 336 244", false},
                    AnswerCase{"question_enter", Kind::Question, "key Enter", true},
                    AnswerCase{"question_esc", Kind::Question, "key Esc", false},
                    AnswerCase{"question_letter_yes", Kind::Question, "type a", true},
                    AnswerCase{"question_letter_no", Kind::Question, "type N", false},
                    // F7's scan code is the letter A; space does not answer a question.
                    AnswerCase{"question_ignores_the_rest", Kind::Question,
                               "key F7\nkey Space\ntype o\nkey Esc", false}),
    [](const testing::TestParamInfo<AnswerCase>& test) { return std::string(test.param.name); });

TEST_F(BoxTest, EmptyTextShowsNothing) {
    Start();
    toolkit::ShowMessage("");
    EXPECT_FALSE(toolkit::AskQuestion(""));
    ExpectScreenRestored();
}

// The look of each box, on a flat background with the pointer moved out of
// the way.
TEST_F(BoxTest, BoxesLookAsDesigned) {
    Start({true, false});
    ASSERT_TRUE(support::DriveScript("move 630 470\nshot " + Shot("message") + "\nkey Enter"));
    toolkit::ShowMessage(kMessage);
    ASSERT_TRUE(support::DriveScript("move 630 470\nshot " + Shot("question") + "\nkey Enter"));
    toolkit::AskQuestion(kQuestion);
    common::ShortText result;
    ASSERT_TRUE(support::DriveScript("move 630 470\nkey End\ntype %%b\nshot " + Shot("input") +
                                     "\nkey Enter"));
    toolkit::InputBox(result, "", 20, "100", false);
    EXPECT_EQ(result.view(), "100%%b");
    for (const char* name : {"message", "question", "input"}) {
        EXPECT_TRUE(support::MatchesGolden(std::string("box_") + name,
                                           support::ReadIndexedPng(Shot(name))));
    }
}

struct SizeCase {
    const char* name;
    Kind kind;
    std::string text;
    int width, height;  // of the drawn box, in pixels; 0: only that it fits
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class BoxSizes : public BoxTest, public testing::WithParamInterface<SizeCase> {};

// Short titles are widened to 50 / 144 pixels (plus the margins); texts
// too long or too many lines for the screen still give a box that lies on
// it whole, with its button, and the box still answers.
TEST_P(BoxSizes, BoxFitsItsTextAndTheScreen) {
    const SizeCase& c = GetParam();
    Start({true, false});
    ASSERT_TRUE(support::DriveScript("move 320 205\nshot " + Shot("box") + "\nkey Enter"));
    if (c.kind == Kind::Message) {
        toolkit::ShowMessage(c.text);
    } else {
        EXPECT_TRUE(toolkit::AskQuestion(c.text));
    }
    ExpectScreenRestored();
    // A box cut by a screen edge would show its grey inside or its title
    // bar there instead of its light and dark frame.
    const host::Picture shot = support::ReadIndexedPng(Shot("box"));
    const support::ChangedBox b = DrawnBounds(shot);
    ASSERT_LT(b.x1, b.x2);
    const auto at = [&shot](int x, int y) { return shot.indices[size_t(y) * shot.width + x]; };
    EXPECT_EQ(at(b.x1, (b.y1 + b.y2) / 2), 15);
    EXPECT_EQ(at(b.x2, (b.y1 + b.y2) / 2), 8);
    EXPECT_EQ(at((b.x1 + b.x2) / 2, b.y1), 15);
    EXPECT_EQ(at((b.x1 + b.x2) / 2, b.y2), 8);
    if (c.width != 0) {
        EXPECT_EQ(b.x2 - b.x1 + 1, c.width);
    }
    if (c.height != 0) {
        EXPECT_EQ(b.y2 - b.y1 + 1, c.height);
    }
}

std::string Repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxSizes,
    testing::Values(SizeCase{"message_short_title", Kind::Message, "%%nA%%Nb", 67, 59},
                    SizeCase{"question_short_title", Kind::Question, "%%nA%%Nb", 155, 59},
                    SizeCase{"message_empty_title", Kind::Message, "%%n%%Nb", 67, 59},
                    // No "%%N" with a character after it: no title is taken out, the
                    // text is shown whole under the default title.
                    SizeCase{"message_title_never_closed", Kind::Message, "%%nA%%N", 67, 59},
                    SizeCase{"message_only_title_codes", Kind::Message, "%%n%%N", 67, 59},
                    SizeCase{"message_title_cut_to_50", Kind::Message,
                             "%%n" + std::string(70, 'T') + "%%Nb", 8 * 50 + 11, 59},
                    SizeCase{"message_one_long_word", Kind::Message, std::string(255, 'x'), 0, 0},
                    SizeCase{"message_bars_only", Kind::Message, std::string(255, '|'), 0, 0},
                    SizeCase{"question_many_lines", Kind::Question, Repeat("ab|", 85), 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& test) { return std::string(test.param.name); });

struct InputCase {
    const char* name;
    const char* prompt;
    uint8_t max_len;
    const char* initial;
    bool filter;
    const char* script;
    const char* result;
    bool cancelled;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputAnswers : public BoxTest, public testing::WithParamInterface<InputCase> {};

// The input box with an empty prompt lies at 234..404 x 209..260, its
// field at 236..401 x 224..237, OK at 302..324 and Zrušit at 330..384,
// both 240..256 (maxLen 20).
TEST_P(InputAnswers, GivesTheEditedOrTheInitialText) {
    const InputCase& c = GetParam();
    Start();
    toolkit::DialogCancelled() = !c.cancelled;
    common::ShortText result("stale");
    ASSERT_TRUE(support::DriveScript(c.script));
    toolkit::InputBox(result, c.prompt, c.max_len, c.initial, c.filter);
    EXPECT_EQ(result.view(), std::string_view(c.result));
    EXPECT_EQ(toolkit::DialogCancelled(), c.cancelled);
    EXPECT_TRUE(ScriptUsedUp());
    ExpectScreenRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputAnswers,
    testing::Values(
        InputCase{"enter_confirms", "", 20, "old", false, "type new\nkey Enter", "new", false},
        InputCase{"esc_cancels", "", 20, "old", false, "type new\nkey Esc", "old", true},
        InputCase{"ok_button", "", 20, "old", false, "type new\nclick left 312 248", "new", false},
        InputCase{"cancel_button", "", 20, "old", false, "type new\nclick left 355 248", "old",
                  true},
        // After Tab the box reads Enter and Esc itself.
        InputCase{"tab_then_enter", "", 20, "old", false, "key End\ntype x\nkey Tab\nkey Enter",
                  "oldx", false},
        InputCase{"tab_then_esc", "", 20, "old", false, "type new\nkey Tab\ntype q\nkey Esc", "old",
                  true},
        InputCase{"click_outside_then_back", "", 20, "old", false,
                  "click left 390 215\ntype q\nclick left 250 230\ntype z\nkey Enter", "z", false},
        InputCase{"max_len_and_filter_reach_the_field", "", 4, "", true, "type a b*c?de\nkey Enter",
                  "abcd", false},
        InputCase{"alt_arrows_reach_the_field", "", 20, "", false,
                  "key Alt+Up\nkey Alt+Down\nkey Alt+Left\nkey Alt+Right\nkey Enter",
                  "\x18\x19\x1b\x1a", false},
        InputCase{"long_prompt_and_max_len",
                  "Zadejte jméno nového adresáře, nejvýše osm "
                  "znaků, bez přípony a mezer",
                  255, "", false, "type abc\nkey Enter", "abc", false}),
    [](const testing::TestParamInfo<InputCase>& test) { return std::string(test.param.name); });

// Without a text table every label, hint, title and key letter is empty,
// and every box still works with the mouse, Enter, Esc and space.
TEST_F(BoxTest, BoxesWorkWithoutTextTable) {
    Start({false, true});
    struct Case {
        const char* script;
        Kind kind;
        bool answer;
    };
    // The empty-labelled buttons are 6 x 18 pixels: the message's at
    // 297..303 x 240..258, the question's at 277..283 and 326..332 x
    // 235..253.
    const Case cases[] = {
        {"key Space", Kind::Message, true},
        {"type o\nclick left 300 249", Kind::Message, true},
        {"type a\nkey Enter", Kind::Question, true},
        {"type n\nkey Esc", Kind::Question, false},
        {"click left 280 244", Kind::Question, true},
        {"click left 329 244", Kind::Question, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(support::DriveScript(c.script));
        ExpectAnswer(c.kind, c.answer);
    }
    common::ShortText result;
    ASSERT_TRUE(support::DriveScript("type new\nkey Enter"));
    toolkit::InputBox(result, "", 20, "old", false);
    EXPECT_EQ(result.view(), "new");
    ASSERT_TRUE(support::DriveScript("type new\nkey Tab\nkey Esc"));
    toolkit::InputBox(result, "", 20, "old", false);
    EXPECT_EQ(result.view(), "old");
    EXPECT_TRUE(toolkit::DialogCancelled());
    ExpectScreenRestored();
}

// On a heap of a few bytes (no room to wrap the text, push a text style or
// save the background) the boxes still answer, hand the caller's text
// style back unchanged and give back every byte. With room for one row of
// background the screen comes back exactly.
TEST_F(BoxTest, BoxesWorkOnAlmostNoHeap) {
    for (const size_t keep : {size_t(0), size_t(40), size_t(1500)}) {
        SCOPED_TRACE(keep);
        Start();
        toolkit::DialogsUseDefaultFont() = true;
        display::SetTextScale(2, 2, 16);
        display::PushTextStyle();  // the caller's own entry
        display::TextStyle* const caller_top = display::Text().TextStyleStack;
        ASSERT_NE(caller_top, nullptr);
        SqueezeHeap(keep);
        const size_t free_before = platform::HeapMemAvail();

        ASSERT_TRUE(support::DriveScript("key Enter"));
        toolkit::ShowMessage(kMessage);
        ASSERT_TRUE(support::DriveScript("key Esc"));
        EXPECT_FALSE(toolkit::AskQuestion(kQuestion));
        common::ShortText result;
        ASSERT_TRUE(support::DriveScript("type ab\nkey Enter"));
        toolkit::InputBox(result, "", 20, "old", false);
        EXPECT_EQ(result.view(), "ab");
        EXPECT_TRUE(ScriptUsedUp());

        EXPECT_EQ(display::Text().TextStyleStack, caller_top);
        EXPECT_EQ(display::Text().TextScaleX, 2);
        EXPECT_EQ(display::Text().TextAdvance, 16);
        EXPECT_EQ(platform::HeapMemAvail(), free_before);
        if (keep >= 1500) ExpectScreenRestored();
    }
}

// The input box shows its prompt and text literally and gives the caller's
// markup mode back.
TEST_F(BoxTest, InputBoxRestoresMarkupMode) {
    Start();
    display::Text().TextMarkupMode = display::kMarkupStrip;
    common::ShortText result;
    ASSERT_TRUE(support::DriveScript("key Esc"));
    toolkit::InputBox(result, "%%b015", 8, "x", false);
    EXPECT_EQ(display::Text().TextMarkupMode, display::kMarkupStrip);
    ExpectScreenRestored();
}

}  // namespace
