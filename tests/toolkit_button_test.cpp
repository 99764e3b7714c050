// Push buttons and hint boxes, driven through the real polled loop by a
// script, as a user would: what a poll reports, how the button looks while
// held and afterwards, where hints open, and that they close without the
// closing press or key reaching the caller.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/Button.h"
#include "toolkit/Hint.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;
using toolkit::Button;

using support::Changed;
using support::CropScreen;
using support::Screen;
using support::SqueezeHeap;
constexpr int kWidth = support::kScreenWidth, kHeight = support::kScreenHeight;
using Box = support::ChangedBox;

bool ScriptUsedUp() { return support::ScriptStepsLeft() == 0; }

// A dialog's loop, one pass: wait for a press or key, poll the button.
void OnePass(Button& button) {
    input::WaitForInput();
    toolkit::PollButton(button);
}

class ButtonTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        options.host_current_directory = dir_;
        options.drives.push_back({'S', dir_});
        ASSERT_TRUE(support::StartToolkit(options));
        support::FillPattern();
        support::ShowPointerAt(5, 5);
    }
    void TearDown() override { support::StopScript(); }
    support::TempDir temp_{"zuvrol-button"};
    const std::string dir_ = temp_.path;
};

struct PollCase {
    const char* name;
    const char* label;
    const char* hint;
    uint16_t held_at_start;  // buttons already down when the loop starts
    const char* script;
    uint8_t pressed;
};
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

class ButtonPoll : public ButtonTest, public testing::WithParamInterface<PollCase> {};

// Whatever the press, the poll returns with the buttons up and the button
// drawn released exactly as InitButton drew it.
TEST_P(ButtonPoll, PressOutcomeAndReleasedLook) {
    const PollCase& c = GetParam();
    Button button;
    toolkit::InitButton(100, 100, c.label, c.hint, 1, button);
    EXPECT_TRUE(input::PointerShown());
    const std::vector<uint8_t> drawn = support::BareScreen();
    if (c.held_at_start != 0) platform::MouseHostMoveTo(110, 105);
    for (uint16_t bit : {input::kButtonLeft, input::kButtonRight, input::kButtonMiddle}) {
        if (c.held_at_start & bit) platform::MouseHostButton(bit, true);
    }
    ASSERT_TRUE(support::DriveScript(c.script));
    OnePass(button);
    EXPECT_EQ(button.Pressed, c.pressed);
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_TRUE(input::PointerShown());
    EXPECT_TRUE(drawn == support::BareScreen()) << "the button is not drawn released";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonPoll,
    testing::Values(
        PollCase{"left_click", "Potvrdit", "Nápověda", 0,
                 "move 110 105\npress left\nrelease left\n", 1},
        PollCase{"left_dragged_off", "Potvrdit", "", 0,
                 "move 110 105\npress left\nmove 300 300\nrelease left\n", 0},
        PollCase{"dragged_off_and_back", "Potvrdit", "", 0,
                 "move 110 105\npress left\nmove 300 300\nmove 104 102\nrelease left\n", 1},
        PollCase{"right_without_hint", "Potvrdit", "", 0,
                 "move 110 105\npress right\nrelease right\n", 2},
        // Both buttons already down over the button when the loop looks.
        PollCase{"left_and_right_together", "Potvrdit", "Nápověda",
                 input::kButtonLeft | input::kButtonRight, "release left\nrelease right\n", 3},
        PollCase{"middle", "Potvrdit", "", 0, "move 110 105\npress middle\nrelease middle\n", 4},
        PollCase{"press_outside", "Potvrdit", "", 0, "move 20 20\npress left\n", 0},
        // The labels of a missing text table are empty.
        PollCase{"empty_label_click", "", "", 0, "move 102 102\npress left\nrelease left\n", 1}),
    [](const testing::TestParamInfo<PollCase>& param) { return param.param.name; });

TEST_F(ButtonTest, HeldButtonLooksSunkenWithItsLabelUnchanged) {
    Button button;
    toolkit::InitButton(100, 100, "Uložit"_cp852, "", 2, button);
    EXPECT_TRUE(support::MatchesGolden(
        "button_released", CropScreen(96, 96, 100 + button.width + 4, 100 + button.height + 4)));
    const std::vector<uint8_t> released = support::BareScreen();
    std::vector<uint8_t> held;
    ASSERT_TRUE(support::DriveScript(
        "move 300 300\nmove 110 105\npress left\nmove 112 106\nrelease left\n", [&](int line) {
            if (line == 5) held = support::BareScreen();
        }));
    OnePass(button);
    ASSERT_FALSE(held.empty());
    const int right = 100 + button.width, bottom = 100 + button.height;
    // Only the outline changed: dark on top and left, white at the bottom
    // and right.
    const Box changed = Changed(released, held);
    EXPECT_EQ(changed.x1, 100);
    EXPECT_EQ(changed.y1, 100);
    EXPECT_EQ(changed.x2, right);
    EXPECT_EQ(changed.y2, bottom);
    EXPECT_EQ(held[100 * kWidth + 150], 8);
    EXPECT_EQ(held[size_t(bottom) * kWidth + 150], 15);
    EXPECT_EQ(held[110 * kWidth + 100], 8);
    EXPECT_EQ(held[110 * kWidth + right], 15);
    for (int y = 101; y < bottom; ++y)
        for (int x = 101; x < right; ++x)
            EXPECT_EQ(held[size_t(y) * kWidth + x], released[size_t(y) * kWidth + x]);
}

TEST_F(ButtonTest, LongLabelShowsItsFirstSixtyCharacters) {
    const std::string sixty(60, 'M');
    Button expected, cut;
    toolkit::InitButton(0, 0, sixty, "", 0, expected);
    const std::vector<uint8_t> screen = support::BareScreen();
    toolkit::InitButton(0, 0, sixty + std::string(10, 'X'), "", 0, cut);
    display::MeasureText(sixty);
    EXPECT_EQ(cut.width, display::Text().TextExtent.ExtentWidth + 6);
    EXPECT_EQ(cut.label, sixty);
    EXPECT_EQ(cut.height, expected.height);
    EXPECT_EQ(toolkit::ButtonRight(cut), cut.width);
    EXPECT_TRUE(screen == support::BareScreen());
}

struct HintCloseCase {
    const char* name;
    const char* closer;  // the script lines that close the hint
};
void PrintTo(const HintCloseCase& c, std::ostream* out) { *out << c.name; }

class ButtonHint : public ButtonTest, public testing::WithParamInterface<HintCloseCase> {};

// A right press opens the hint centred on the pointer; it stays while the
// button is held and after the release, and the next press or key closes
// it without reaching the caller: buttons up, keyboard buffer empty.
TEST_P(ButtonHint, RightPressShowsTheHintUntilTheNextPressOrKey) {
    Button button;
    toolkit::InitButton(200, 200, "Potvrdit", "Uloží kurzor do souboru a zavře okno."_cp852, 1,
                        button);
    const std::vector<uint8_t> before = support::BareScreen();
    std::vector<uint8_t> while_held, after_release;
    const std::string script = std::string("move 220 205\npress right\nidle 50\nrelease right\n") +
                               "idle 50\n" + GetParam().closer;
    ASSERT_TRUE(support::DriveScript(script, [&](int line) {
        if (line == 4) while_held = support::BareScreen();
        if (line == 6) after_release = support::BareScreen();
    }));
    OnePass(button);
    EXPECT_EQ(button.Pressed, 0);
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_EQ(input::MouseButtons(), 0);
    EXPECT_EQ(platform::KeyboardBufferedCount(), 0);
    EXPECT_TRUE(before == support::BareScreen()) << "the hint left a trace";

    ASSERT_FALSE(while_held.empty());
    EXPECT_TRUE(while_held == after_release);
    // The text wraps at 20 into "Uloží kurzor do souboru" and "a zavře okno.".
    const Box box = Changed(before, while_held);
    const int w = display::TextWidthOfChars(23) + 11, h = 11 * 2 + 3;
    EXPECT_EQ(box.x2 - box.x1, w);
    EXPECT_EQ(box.y2 - box.y1, h);
    EXPECT_EQ(box.x1, 220 - w / 2);
    EXPECT_EQ(box.y1, 205 - h / 2);
    EXPECT_EQ(while_held[size_t(box.y1) * kWidth + box.x1], 27);
    EXPECT_EQ(while_held[size_t(box.y2) * kWidth + box.x2], 24);
}

INSTANTIATE_TEST_SUITE_P(
    Closers, ButtonHint,
    testing::Values(HintCloseCase{"left_click_elsewhere", "click left 400 400\n"},
                    HintCloseCase{"right_click", "press right\nrelease right\n"},
                    HintCloseCase{"key", "key a\n"}),
    [](const testing::TestParamInfo<HintCloseCase>& param) { return param.param.name; });

TEST_F(ButtonTest, HintLook) {
    bool looked = false;
    ASSERT_TRUE(support::DriveScript("key Esc\n", [&](int) {
        looked = true;
        EXPECT_TRUE(support::MatchesGolden("button_hint", CropScreen(190, 205, 400, 255)));
    }));
    toolkit::ShowHint(290, 230, "Vybere barvu pera.|Pravým tlačítkem barvu pozadí."_cp852, true);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(ScriptUsedUp());
}

struct PlaceCase {
    const char* name;
    int16_t x, y;
    int left, top;  // expected corner; -1 = the screen's right or bottom edge minus the box
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class HintPlace : public ButtonTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(HintPlace, HintStaysOnTheScreen) {
    const PlaceCase& c = GetParam();
    input::HidePointer();
    const std::vector<uint8_t> before = Screen();
    std::vector<uint8_t> open;
    ASSERT_TRUE(support::DriveScript("key Esc\n", [&](int) { open = Screen(); }));
    toolkit::ShowHint(c.x, c.y, "Krátká nápověda"_cp852, true);
    ASSERT_FALSE(open.empty());
    EXPECT_TRUE(before == Screen());
    const Box box = Changed(before, open);
    const int w = display::TextWidthOfChars(15) + 11, h = 11 + 3;
    EXPECT_EQ(box.x2 - box.x1, w);
    EXPECT_EQ(box.y2 - box.y1, h);
    EXPECT_EQ(box.x1, c.left < 0 ? 639 - w : c.left);
    EXPECT_EQ(box.y1, c.top < 0 ? 479 - h : c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, HintPlace,
    testing::Values(PlaceCase{"bottom_left", 0, 480, 0, -1}, PlaceCase{"top_right", 639, 0, -1, 0},
                    PlaceCase{"far_outside", -3000, 3000, 0, -1},
                    PlaceCase{"centre", 320, 240, 320 - (8 * 15 + 11) / 2, 240 - 14 / 2}),
    [](const testing::TestParamInfo<PlaceCase>& param) { return param.param.name; });

// Nothing to show: no box, no wait (a wait would run out of script).
TEST_F(ButtonTest, BlankHintShowsNothing) {
    const std::vector<uint8_t> before = Screen();
    ASSERT_TRUE(support::DriveScript(""));
    for (const char* text : {"", "    "}) toolkit::ShowHint(100, 100, text, true);
    EXPECT_TRUE(before == Screen());
}

// A hint far wider than the screen (one word of 255 letters) starts at the
// left edge and is cut at the right one; its area is restored exactly.
TEST_F(ButtonTest, HintWiderThanTheScreenIsRestored) {
    input::HidePointer();
    const std::vector<uint8_t> before = Screen();
    std::vector<uint8_t> open;
    ASSERT_TRUE(support::DriveScript("key Esc\n", [&](int) { open = Screen(); }));
    toolkit::ShowHint(320, 240, std::string(255, 'W'), true);
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(Changed(before, open).x1, 0);
    EXPECT_EQ(Changed(before, open).x2, 639);
    EXPECT_TRUE(before == Screen());
}

struct HeapCase {
    const char* name;
    size_t heap_left;
    bool lines_shown;
};
void PrintTo(const HeapCase& c, std::ostream* out) { *out << c.name; }

class HintShortHeap : public ButtonTest, public testing::WithParamInterface<HeapCase> {};

// Without heap for the background the hint is still shown (with the lines
// the heap held) and its area is cleared to colour 0 when it closes.
TEST_P(HintShortHeap, HintWithoutBackgroundClearsItsArea) {
    const HeapCase& c = GetParam();
    input::HidePointer();
    SqueezeHeap(c.heap_left);
    const std::vector<uint8_t> before = Screen();
    std::vector<uint8_t> open;
    ASSERT_TRUE(support::DriveScript("key Esc\n", [&](int) { open = Screen(); }));
    toolkit::ShowHint(320, 240, "Nápověda ke tlačítku"_cp852, true);
    ASSERT_FALSE(open.empty());
    const Box box = Changed(before, open);
    int ink = 0;
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) ink += open[size_t(y) * kWidth + x] == 16;
    EXPECT_EQ(ink > 0, c.lines_shown);
    const std::vector<uint8_t> after = Screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in_box = x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
            const size_t i = size_t(y) * kWidth + x;
            ASSERT_EQ(after[i], in_box ? 0 : before[i]) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Heaps, HintShortHeap,
                         testing::Values(HeapCase{"room_for_the_lines_only", 200, true},
                                         HeapCase{"no_heap_at_all", 0, false}),
                         [](const testing::TestParamInfo<HeapCase>& param) {
                             return param.param.name;
                         });

}  // namespace
