// Check boxes, sliders and scroll bars, driven through a dialog's polled
// loop by a script, as a user would: what the controls hold afterwards,
// whether they report the change, and how they look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Machine.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/Controls.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

using platform::operator""_cp852;
// The size every full-screen fill and picture check here relies on; pixel arrays hold kWidth *
// kHeight entries.
constexpr int kWidth = 640, kHeight = 480;
// The sliders are given this same colour as their background, so what they wipe matches the fill
// from SetUp. The before-and-after screen comparisons depend on the two agreeing.
constexpr uint8_t kPanel = 7;

using support::Screen;
// Builds the "x y" pair that the script's click and move steps take.
std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Gives each test a started toolkit on a plainly filled screen, plus a loop that plays a script
// against one control. The tests set a control up, let Run poll it until the script ends, then
// look at the control's fields and at the pixels.
class ControlsTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no control is
        // drawn on a toolkit that did not start.
        ASSERT_TRUE(support::StartToolkit());
        display::FillBox(0, 0, kWidth - 1, kHeight - 1, kPanel, display::kDrawCopy);
        // The pointer rests in a corner no control uses.
        support::ShowPointerAt(630, 470);
    }
    // Also runs after tests that never started a script and after Run has already stopped its own,
    // so StopScript has to accept being called with nothing running.
    void TearDown() override { support::StopScript(); }

    // A dialog's loop around one control: wait for input, poll the control,
    // until the script's closing Esc arrives.
    template <typename Poll>
    void Run(const std::string& script, Poll poll) {
        // Esc is appended directly to the caller's text, so a script must end with its own newline
        // or its last step would run into this one.
        support::DriveScript(script + "key Esc\n");
        for (;;) {
            input::WaitForInput();
            // KeyPressed is asked first so that ReadChar is called only when a key is waiting. A
            // key other than Esc (27) is taken and dropped here, and the control is still polled
            // in that pass.
            if (input::KeyPressed() && input::ReadChar() == 27) break;
            poll();
        }
        // Steps left over would mean the loop ended before the whole script had been played, for
        // instance because Esc came from somewhere else.
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        // A control that hides the pointer while it draws or waits has to show it again before its
        // poll is over.
        EXPECT_TRUE(input::PointerShown());
        support::StopScript();
    }
};

// ---- Check box ----

TEST_F(ControlsTest, CheckBoxLook) {
    toolkit::CheckBox on, off;
    toolkit::InitCheckBox(20, 20, "Zapnuto"_cp852, "", true, on);
    toolkit::InitCheckBox(20, 40, "Vypnuto"_cp852, "", false, off);
    // The label has 7 characters; the other 14 pixels belong to the part of the control beside the
    // text.
    EXPECT_EQ(on.width, display::TextWidthOfChars(7) + 14);
    EXPECT_EQ(on.height, 10);
    EXPECT_TRUE(support::MatchesGolden("controls_checkbox", support::CropScreen(18, 18, 90, 52)));
}

// The changed field is what the box reports, not whether the tick differs in the end: two clicks
// leave it unticked and still count as a change.
struct CheckCase {
    const char* name;
    const char* script;
    bool ticked;
    bool changed;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckBoxClicks : public ControlsTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBoxClicks, TogglesWhereTheUserClicks) {
    const CheckCase& c = GetParam();
    toolkit::CheckBox box;
    toolkit::InitCheckBox(100, 100, "Prohodit tlačítka"_cp852, "Nápověda k poli"_cp852, false, box);
    // Taken after InitCheckBox, so the picture already contains the unticked box and can be
    // compared with the box after toggling.
    const std::vector<uint8_t> before = support::BareScreen();
    Run(c.script, [&] { toolkit::PollCheckBox(box); });
    EXPECT_EQ(box.ticked, c.ticked);
    // TakeChanged hands back the flag and clears it in one go, which is why the next line expects
    // false even in the cases that did change.
    EXPECT_EQ(toolkit::TakeChanged(box.changed), c.changed);
    EXPECT_FALSE(box.changed);
    // Toggled back, the box looks as it was set up; a hint leaves no trace.
    if (!c.ticked) {
        EXPECT_TRUE(before == support::BareScreen());
    }
}

// The box starts at (100, 100) and is 10 pixels high, so the click at y 130 misses it below. The
// right click only brings up the hint, which the key then closes; it neither ticks the box nor
// marks it changed.
INSTANTIATE_TEST_SUITE_P(
    Clicks, CheckBoxClicks,
    testing::Values(CheckCase{"square", "click left 105 105\n", true, true},
                    CheckCase{"label", "click left 200 104\n", true, true},
                    CheckCase{"twice", "click left 105 105\nclick left 150 103\n", false, true},
                    CheckCase{"outside", "click left 105 130\n", false, false},
                    CheckCase{"hint", "click right 150 104\nkey a\n", false, false}),
    [](const testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

// ---- Slider ----

struct SetupCase {
    // The first row is what InitSlider is given, the second what the slider must hold afterwards.
    int32_t min, max, value;
    int32_t want_min, want_max, want_value;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.min << ".." << c.max << " value " << c.value;
}

class SliderSetup : public ControlsTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(SliderSetup, RangeAndValueMadeSound) {
    const SetupCase& c = GetParam();
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 133, c.min, c.max, c.value, "", "", "", true, kPanel, s);
    EXPECT_EQ(s.min, c.want_min);
    EXPECT_EQ(s.max, c.want_max);
    EXPECT_EQ(s.value, c.want_value);
    EXPECT_FALSE(s.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SliderSetup,
    testing::Values(SetupCase{5, 5, 5, 5, 6, 5}, SetupCase{9, 3, 1, 9, 10, 9},
                    SetupCase{1, 100, 500, 1, 100, 100}, SetupCase{1, 100, -7, 1, 100, 1},
                    SetupCase{INT32_MAX, INT32_MAX, 0, INT32_MAX - 1, INT32_MAX, INT32_MAX - 1},
                    SetupCase{INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MAX, 0}));

TEST_F(ControlsTest, SliderLook) {
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 133, 1, 100, 37, "Rychlost"_cp852, "pomalu", "rychle", true,
                        kPanel, s);
    // The groove starts 5 pixels after the left button's width and covers trackLeft .. trackLeft +
    // 132 here; the right button follows 4 pixels after the groove's length.
    EXPECT_EQ(s.trackLeft, 100 + s.leftButton.width + 5);
    EXPECT_EQ(s.rightButton.x, s.trackLeft + 133 + 4);
    EXPECT_TRUE(support::MatchesGolden("controls_slider", support::CropScreen(96, 170, 320, 232)));
}

// The script is a function of the slider because the places to click depend on button sizes known
// only after InitSlider. The lambdas in the table capture nothing, so they convert to this plain
// function pointer.
struct SliderCase {
    const char* name;
    int32_t start;
    std::string (*script)(const toolkit::Slider& s);
    int32_t value;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

// Both arrow points lie 4 pixels inside their button; the right one uses the slider's own y
// because the two buttons share a row.
std::string LeftArrow(const toolkit::Slider& s) { return At(s.x + 4, s.y + 4); }
std::string RightArrow(const toolkit::Slider& s) { return At(s.rightButton.x + 4, s.y + 4); }

class SliderPolls : public ControlsTest, public testing::WithParamInterface<SliderCase> {};

// Range 1 .. 100 on a 133-pixel groove.
TEST_P(SliderPolls, ValueAfterTheUsersClicks) {
    const SliderCase& c = GetParam();
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 133, 1, 100, c.start, "", "", "", true, kPanel, s);
    Run(c.script(s), [&] { toolkit::PollSlider(s); });
    EXPECT_EQ(s.value, c.value);
    // Comparing with the start value is enough because no case moves away and comes back. A step
    // stopped by the limit is no change: left_arrow_at_min stays at 1 and reports nothing.
    EXPECT_EQ(s.changed, c.value != c.start);
    // Whatever happened on the way, the slider looks as if set up with its
    // new value: the thumb moved, the longer old number is wiped.
    const std::vector<uint8_t> after = support::BareScreen();
    // The used slider's picture must be taken before this fill, which wipes it so that the fresh
    // one is drawn on the same ground.
    display::FillBox(0, 0, kWidth - 1, kHeight - 1, kPanel, display::kDrawCopy);
    toolkit::Slider fresh;
    toolkit::InitSlider(100, 200, 133, 1, 100, c.value, "", "", "", true, kPanel, fresh);
    EXPECT_TRUE(after == support::BareScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, SliderPolls,
    testing::Values(
        SliderCase{"track_left_end", 100,
                   [](const toolkit::Slider& s) {
                       // A click on the groove gives offset * 100 / 133 + 1, rounded down before
                       // the 1 is added; offset 0 gives the minimum, 1.
                       return "click left " + At(s.trackLeft, s.y + 3) + "\n";
                   },
                   1},
        SliderCase{"track_right_end", 50,
                   [](const toolkit::Slider& s) {
                       // The last groove pixel must reach the maximum: 132 * 100 / 133 is 99, plus
                       // 1 makes 100.
                       return "click left " + At(s.trackLeft + 132, s.y + 3) + "\n";
                   },
                   100},
        SliderCase{"drag", 50,
                   [](const toolkit::Slider& s) {
                       // Only the last place before the release counts, neither the press at 10
                       // nor the farthest point at 70. Offset 40 gives 4000 / 133 = 30, plus 1
                       // makes 31.
                       return "move " + At(s.trackLeft + 10, s.y + 5) + "\npress left\nmove " +
                              At(s.trackLeft + 70, s.y + 5) + "\nmove " +
                              At(s.trackLeft + 40, s.y + 8) + "\nrelease left\n";
                   },
                   40 * 100 / 133 + 1},
        SliderCase{"left_arrow", 50,
                   [](const toolkit::Slider& s) { return "click left " + LeftArrow(s) + "\n"; },
                   49},
        SliderCase{"right_arrow_twice", 50,
                   [](const toolkit::Slider& s) {
                       // A left click on an arrow steps by 1, while the right click in the next
                       // case steps by 10, from 50 to 40.
                       return "click left " + RightArrow(s) + "\nclick left " + RightArrow(s) +
                              "\n";
                   },
                   52},
        SliderCase{"right_click_on_left_arrow", 50,
                   [](const toolkit::Slider& s) { return "click right " + LeftArrow(s) + "\n"; },
                   40},
        SliderCase{"shift_left_arrow_clamped", 50,
                   [](const toolkit::Slider& s) {
                       // With Shift the step is at least 49, so it would reach or pass the
                       // minimum; the value has to stop at 1.
                       return "hold Shift\nclick left " + LeftArrow(s) + "\nunhold Shift\n";
                   },
                   1},
        SliderCase{"shift_right_click_clamped", 50,
                   [](const toolkit::Slider& s) {
                       return "hold Shift\nclick right " + RightArrow(s) + "\nunhold Shift\n";
                   },
                   100},
        SliderCase{"left_arrow_at_min", 1,
                   [](const toolkit::Slider& s) { return "click left " + LeftArrow(s) + "\n"; }, 1},
        SliderCase{"hint_on_track", 50,
                   [](const toolkit::Slider& s) {
                       // On the groove the right button asks for the hint and leaves the value
                       // alone, unlike on the arrows. The key is there to close the hint.
                       return "click right " + At(s.trackLeft + 20, s.y + 3) + "\nkey a\n";
                   },
                   50},
        SliderCase{"below_the_track", 50,
                   [](const toolkit::Slider& s) {
                       // Just below the buttons' height, to show that the groove does not take
                       // clicks beneath the control.
                       return "click left " + At(s.trackLeft + 20, s.y + s.leftButton.height + 1) +
                              "\n";
                   },
                   50}),
    [](const testing::TestParamInfo<SliderCase>& param) { return param.param.name; });

// The value of the widest range is placed and stepped without
// overflowing.
TEST_F(ControlsTest, SliderOverTheWholeRange) {
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 100, INT32_MIN, INT32_MAX, 0, "", "", "", false, kPanel, s);
    Run("click left " + At(s.trackLeft + 99, s.y + 3) + "\nclick left " + RightArrow(s) + "\n",
        [&] { toolkit::PollSlider(s); });
    // The range holds 2^32 values, so the product needs 64 bits. Offset 99 of 100 gives
    // 4252017623, which added to INT32_MIN is 2104533975; the right arrow then adds 1.
    EXPECT_EQ(s.value, (int64_t(1) << 32) * 99 / 100 + INT32_MIN + 1);
    // Shift stays held throughout. The groove's left end sets INT32_MIN, and the last click tries
    // to step lower still; it must stop there instead of wrapping round to a large positive value.
    Run("hold Shift\nclick right " + LeftArrow(s) + "\nclick left " + At(s.trackLeft, s.y + 3) +
            "\nclick right " + LeftArrow(s) + "\n",
        [&] { toolkit::PollSlider(s); });
    EXPECT_EQ(s.value, INT32_MIN);
}

// A right press on the groove shows text 1 of the table as a hint, which
// goes again with the next key.
TEST_F(ControlsTest, SliderHintOnTheGroove) {
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 133, 1, 100, 50, "", "", "", false, kPanel, s);
    const std::vector<uint8_t> before = support::BareScreen();
    // The picture is taken between the press and the key, while the poll is still waiting with the
    // hint on the screen.
    Run("click right " + At(s.trackLeft + 60, s.y + 3) + "\nshot hint.png\nkey a\n",
        [&] { toolkit::PollSlider(s); });
    const host::Picture shot = support::ReadIndexedPng("hint.png");
    // Stops the test here if the picture is missing or of the wrong size, before its pixels are
    // counted.
    ASSERT_EQ(shot.indices.size(), size_t(kWidth * kHeight));
    // A lower bound instead of a stored picture, so the exact layout of the hint is not fixed by
    // this test.
    EXPECT_GT(std::count(shot.indices.begin(), shot.indices.end(), 14), 1000);
    EXPECT_FALSE(s.changed);
    EXPECT_TRUE(before == support::BareScreen());
}

// Without the text table the groove has no hint: a right press shows
// nothing and waits for nothing.
TEST_F(ControlsTest, SliderWithoutTextTable) {
    // Done before InitSlider, so both the set-up and the polling run without any texts.
    toolkit::FreeTextTable(toolkit::ToolkitTexts());
    toolkit::Slider s;
    toolkit::InitSlider(100, 200, 133, 1, 100, 50, "", "", "", true, kPanel, s);
    const std::vector<uint8_t> before = support::BareScreen();
    // The script has no key to close a hint. If one waited anyway, it would swallow the closing
    // Esc and Run's loop would not see it.
    Run("click right " + At(s.trackLeft + 60, s.y + 3) + "\n", [&] { toolkit::PollSlider(s); });
    EXPECT_EQ(s.value, 50);
    EXPECT_TRUE(before == support::BareScreen());
}

// ---- Scroll bar ----

TEST_F(ControlsTest, ScrollBarSetup) {
    // The last three fields are what the bar must hold after set-up.
    struct Case {
        uint16_t length, positions, position;
        uint16_t want_positions, want_position, want_step;
    };
    // Zero positions become 1, and a position past the end becomes the last, 12 of 10 giving 9.
    // The step is length / positions rounded down, but at least 1: 100 / 7 gives 14, and 5 / 10
    // gives 1 instead of 0.
    for (const Case& c : {Case{100, 0, 0, 1, 0, 100}, Case{100, 10, 12, 10, 9, 10},
                          Case{100, 7, 3, 7, 3, 14}, Case{5, 10, 2, 10, 2, 1}}) {
        toolkit::ScrollBar bar;
        toolkit::InitScrollBar(300, 50, c.length, c.positions, c.position, bar);
        EXPECT_EQ(bar.positions, c.want_positions);
        EXPECT_EQ(bar.position, c.want_position);
        EXPECT_EQ(bar.step, c.want_step);
        // The down button follows the steps actually used, not the length asked for: 7 positions
        // of 14 take 98 pixels of the 100, and 10 positions of 1 take 10 although only 5 were
        // asked for.
        EXPECT_EQ(bar.downButton.y, 50 + bar.upButton.height + bar.positions * bar.step + 1);
    }
}

TEST_F(ControlsTest, ScrollBarLook) {
    toolkit::ScrollBar bar;
    toolkit::InitScrollBar(300, 50, 100, 10, 3, bar);
    EXPECT_TRUE(support::MatchesGolden(
        "controls_scrollbar", support::CropScreen(296, 46, 300 + bar.upButton.width + 4,
                                                  bar.downButton.y + bar.downButton.height + 4)));
}

// As with the sliders, the script is built from the bar once it is set up, since the button places
// come from there.
struct ScrollCase {
    const char* name;
    uint16_t start;
    std::string (*script)(const toolkit::ScrollBar& b);
    uint16_t position;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

// The trough's first row, one below the up button. With ten steps of ten pixels its rows run to
// TroughTop + 99, and the down button begins on the next one.
int TroughTop(const toolkit::ScrollBar& b) { return b.y + b.upButton.height + 1; }
std::string UpArrow(const toolkit::ScrollBar& b) { return At(b.x + 4, b.y + 4); }
std::string DownArrow(const toolkit::ScrollBar& b) { return At(b.x + 4, b.downButton.y + 4); }

class ScrollPolls : public ControlsTest, public testing::WithParamInterface<ScrollCase> {};

// Ten positions of ten pixels.
TEST_P(ScrollPolls, PositionAfterTheUsersClicks) {
    const ScrollCase& c = GetParam();
    toolkit::ScrollBar bar;
    toolkit::InitScrollBar(300, 50, 100, 10, c.start, bar);
    Run(c.script(bar), [&] { toolkit::PollScrollBar(bar); });
    EXPECT_EQ(bar.position, c.position);
    // A click on an arrow at either end leaves the position as it is and must not be reported as a
    // change.
    EXPECT_EQ(toolkit::TakeChanged(bar.changed), c.position != c.start);
    const std::vector<uint8_t> after = support::BareScreen();
    // The same check as for the sliders: the bar after its clicks must look exactly like one set
    // up at the final position, with no trace of the old thumb.
    display::FillBox(0, 0, kWidth - 1, kHeight - 1, kPanel, display::kDrawCopy);
    toolkit::ScrollBar fresh;
    toolkit::InitScrollBar(300, 50, 100, 10, c.position, fresh);
    EXPECT_TRUE(after == support::BareScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ScrollPolls,
    testing::Values(
        ScrollCase{"trough_lowest_row", 0,
                   [](const toolkit::ScrollBar& b) {
                       // The row within the trough divided by the step gives the position: 99 / 10
                       // is 9, the last one.
                       return "click left " + At(b.x + 2, TroughTop(b) + 99) + "\n";
                   },
                   9},
        ScrollCase{"trough_top_row", 5,
                   [](const toolkit::ScrollBar& b) {
                       // The right button sets the position here just as the left one does; there
                       // is no hint on the trough.
                       return "click right " + At(b.x + 2, TroughTop(b)) + "\n";
                   },
                   0},
        ScrollCase{"trough_middle", 0,
                   [](const toolkit::ScrollBar& b) {
                       // Row 45 lies inside the fifth step, so 45 / 10 rounds down to 4.
                       return "click left " + At(b.x + 2, TroughTop(b) + 45) + "\n";
                   },
                   4},
        ScrollCase{"down_arrow", 3,
                   [](const toolkit::ScrollBar& b) { return "click left " + DownArrow(b) + "\n"; },
                   4},
        ScrollCase{"down_arrow_right_click", 3,
                   [](const toolkit::ScrollBar& b) { return "click right " + DownArrow(b) + "\n"; },
                   4},
        ScrollCase{"down_arrow_at_last", 9,
                   [](const toolkit::ScrollBar& b) { return "click left " + DownArrow(b) + "\n"; },
                   9},
        ScrollCase{"up_arrow_twice", 3,
                   [](const toolkit::ScrollBar& b) {
                       // Each click is one step, 3 to 2 to 1. The right button on an arrow also
                       // moves by one here, not by ten as on a slider.
                       return "click left " + UpArrow(b) + "\nclick left " + UpArrow(b) + "\n";
                   },
                   1},
        ScrollCase{"up_arrow_at_first", 0,
                   [](const toolkit::ScrollBar& b) { return "click left " + UpArrow(b) + "\n"; },
                   0}),
    [](const testing::TestParamInfo<ScrollCase>& param) { return param.param.name; });

}  // namespace
