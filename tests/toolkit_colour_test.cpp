// The colour selection box, driven by a script as a user would: the colour
// it returns for keys and clicks, whether it reports cancelling, how it
// looks, and that the screen is as before once it has closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Text.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/ColourBox.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

using platform::operator""_cp852;
constexpr int kWidth = 640, kHeight = 480;
// The grid's top-left corner in the 640 x 480 mode.
constexpr int kLeft = 239, kTop = 194;

using support::SqueezeHeap;

struct BootOptions {
    bool texts = true;
    bool xms = true;
};

class ColourTest : public testing::Test {
  protected:
    void SetUp() override { Boot({}); }
    void TearDown() override { support::StopScript(); }

    void Boot(const BootOptions& boot) {
        platform::MachineOptions options;
        options.xms_present = boot.xms;
        ASSERT_TRUE(support::StartToolkit(options, boot.texts));
        support::FillPattern();
        support::ShowPointerAt(630, 470);
    }

    // Runs the box under the script; checks that the script was used up,
    // that the screen is as before (when it could be saved) and the pointer
    // shown again.
    uint8_t Choose(std::string_view prompt, uint8_t initial, const std::string& script,
                   bool restored = true) {
        const std::vector<uint8_t> before = support::BareScreen();
        support::DriveScript(script);
        const uint8_t chosen = toolkit::ChooseColour(prompt, initial);
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        support::StopScript();
        EXPECT_TRUE(input::PointerShown());
        if (restored) {
            EXPECT_TRUE(before == support::BareScreen()) << "the screen is not restored";
        }
        return chosen;
    }
    // The open box as the user sees it after the keys.
    host::Picture Shot(std::string_view prompt, uint8_t initial, const std::string& keys = "") {
        Choose(prompt, initial, keys + "shot box.png\nkey Esc\n");
        return support::ReadIndexedPng("box.png");
    }
};

struct ChooseCase {
    const char* name;
    uint8_t initial;
    const char* script;
    uint8_t chosen;
    bool cancelled;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<ChooseCase>& param) { return param.param.name; }

class ColourChoice : public ColourTest, public testing::WithParamInterface<ChooseCase> {};

TEST_P(ColourChoice, ReturnsTheChosenColour) {
    const ChooseCase& c = GetParam();
    toolkit::DialogCancelled() = !c.cancelled;
    EXPECT_EQ(Choose("Barva pro kreslení:"_cp852, c.initial, c.script), c.chosen);
    EXPECT_EQ(toolkit::DialogCancelled(), c.cancelled);
}

// Swatch (column k, row r) is the 10 x 10 square at (239 + 10k, 194 + 10r);
// the confirm button is at (239, 356), the cancel button at (344, 356).
INSTANTIATE_TEST_SUITE_P(
    Keys, ColourChoice,
    testing::Values(ChooseCase{"left_wraps", 0, "key Left\nkey Enter\n", 255, false},
                    ChooseCase{"right_wraps", 255, "key Right\nkey Enter\n", 0, false},
                    ChooseCase{"up_wraps", 5, "key Up\nkey Enter\n", 245, false},
                    ChooseCase{"down_wraps", 250, "key Down\nkey Enter\n", 10, false},
                    ChooseCase{"home", 37, "key Home\nkey Enter\n", 32, false},
                    ChooseCase{"end", 37, "key End\nkey Enter\n", 47, false},
                    ChooseCase{"end_then_right", 47, "key End\nkey Right\nkey Enter\n", 48, false},
                    ChooseCase{"confirm_letter", 37, "key Right\nkey o\n", 38, false},
                    ChooseCase{"confirm_letter_upper", 37, "key Down\nkey O\n", 53, false},
                    ChooseCase{"other_keys", 37, "key F1\nkey x\nkey PgUp\nkey Enter\n", 37, false},
                    ChooseCase{"esc", 37, "key Right\nkey Esc\n", 37, true},
                    ChooseCase{"cancel_letter", 37, "key Right\nkey z\n", 37, true}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Clicks, ColourChoice,
    testing::Values(
        ChooseCase{"swatch_row3_column7", 0, "click left 314 229\nkey Enter\n", 55, false},
        ChooseCase{"swatch_last", 0, "click left 398 353\nkey Enter\n", 255, false},
        ChooseCase{"between_grid_and_buttons", 9, "click left 300 355\nkey Enter\n", 9, false},
        ChooseCase{"confirm_button", 9, "key Right\nclick left 245 362\n", 10, false},
        ChooseCase{"cancel_button", 9, "click left 314 229\nclick left 350 362\n", 9, true},
        ChooseCase{"right_click_on_swatch", 0, "click right 314 229\nkey Enter\n", 55, false}),
    CaseName);

TEST_F(ColourTest, LooksOfTheBox) {
    const host::Picture shot = Shot("Barva pro kreslení:"_cp852, 37, "key Right\n");
    ASSERT_EQ(shot.width, kWidth);
    // Swatch c shows palette index c (the adapter's current colours), but
    // for the marked one's outline.
    for (int c = 0; c < 256; ++c) {
        const int x = kLeft + 10 * (c % 16) + 4, y = kTop + 10 * (c / 16) + 4;
        EXPECT_EQ(shot.indices[size_t(y) * kWidth + x], c);
    }
    const int x1 = kLeft - 3, y1 = kTop - 8 - 7, x2 = x1 + 165, y2 = y1 + 8 + 188;
    EXPECT_TRUE(support::MatchesGolden("colour_box", support::Crop(shot, x1, y1, x2, y2)));
}

TEST_F(ColourTest, EmptyPromptShowsTextTwentyFour) {
    const host::Picture empty = Shot("", 37);
    const host::Picture named = Shot(toolkit::GetText(24), 37);
    EXPECT_TRUE(empty.indices == named.indices);
    const host::Picture other = Shot("Barva pozadí:"_cp852, 37);
    EXPECT_FALSE(empty.indices == other.indices);
}

// Without the text table the letters are empty and choose nothing, while
// Enter, Esc and the (unlabelled) buttons still work.
TEST_F(ColourTest, MissingTextTable) {
    Boot({.texts = false});
    EXPECT_EQ(Choose("", 37, "key o\nkey Right\nkey z\nkey Enter\n"), 38);
    EXPECT_FALSE(toolkit::DialogCancelled());
    EXPECT_EQ(Choose("", 37, "key Right\nkey Esc\n"), 37);
    EXPECT_TRUE(toolkit::DialogCancelled());
    EXPECT_EQ(Choose("", 37, "key Left\nclick left 241 358\n"), 36);
    EXPECT_FALSE(toolkit::DialogCancelled());
}

// With the default font for dialogs the caller's style comes back.
TEST_F(ColourTest, CallersTextStyleComesBack) {
    toolkit::DialogsUseDefaultFont() = true;
    display::SetTextScale(2, 2, 16);
    const display::TextStyle* const stack = display::Text().TextStyleStack;
    EXPECT_EQ(Choose("Barva:", 1, "key Enter\n"), 1);
    EXPECT_EQ(display::Text().TextScaleX, 2);
    EXPECT_EQ(display::Text().TextAdvance, 16);
    EXPECT_EQ(display::Text().TextStyleStack, stack);
}

// With a heap of a few bytes nothing can be saved: the box still works,
// its place is cleared with the window's notice, no heap is lost and the
// caller's style is kept.
TEST_F(ColourTest, HeapOfAFewBytes) {
    toolkit::DialogsUseDefaultFont() = true;
    display::SetTextScale(2, 2, 16);
    SqueezeHeap(24);
    const size_t free_before = platform::HeapMemAvail();
    EXPECT_EQ(Choose("Barva:", 100, "key Up\nkey Enter\n", false), 84);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    EXPECT_EQ(display::Text().TextScaleX, 2);
    EXPECT_EQ(display::Text().TextAdvance, 16);
}

// Without extended memory the background goes to a swap file, comes
// back, and the swap file goes away again.
TEST_F(ColourTest, WithoutExtendedMemory) {
    Boot({.xms = false});
    const int swap_files = support::SwapFiles(".");
    ASSERT_GE(swap_files, 1) << "the text table should be in a swap file here";
    EXPECT_EQ(Choose("Barva:", 100, "key Down\nkey Enter\n"), 116);
    EXPECT_EQ(support::SwapFiles("."), swap_files);
}

}  // namespace
