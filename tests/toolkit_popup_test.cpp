// The pop-up menu, driven by a script as a user would: which number it
// returns for keys and clicks, where it lies on the screen, and that the
// screen is exactly as before once it has closed.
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
#include "platform/Host.h"
#include "platform/Machine.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

using platform::operator""_cp852;
using support::Changed;
using support::Screen;
using support::SqueezeHeap;
using Box = support::ChangedBox;

class PopupTest : public testing::Test {
  protected:
    void SetUp() override { Boot(true); }
    void TearDown() override { support::StopScript(); }

    void Boot(bool xms) {
        platform::MachineOptions options;
        options.xms_present = xms;
        ASSERT_TRUE(support::StartToolkit(options));
        support::FillPattern();
        support::ShowPointerAt(630, 470);
    }

    // Opens the menu under the script; checks that the script was used up,
    // that the screen is as before and the pointer shown again.
    uint8_t Menu(std::string_view items, int16_t x, int16_t y, const std::string& script) {
        const std::vector<uint8_t> before = support::BareScreen();
        support::DriveScript(script);
        const uint8_t chosen = toolkit::PopupMenu(x, y, items);
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        support::StopScript();
        EXPECT_TRUE(input::PointerShown());
        EXPECT_TRUE(before == support::BareScreen()) << "the screen is not restored";
        return chosen;
    }
    // The area the menu covered in a screenshot taken with "shot menu.png".
    Box MenuBox(std::string_view items, int16_t x, int16_t y, const std::string& keys = "") {
        const std::vector<uint8_t> before = Screen();
        Menu(items, x, y, keys + "shot menu.png\nkey Esc\n");
        return Changed(before, support::ReadIndexedPng("menu.png").indices);
    }
};

struct MenuCase {
    const char* name;
    const char* items;
    const char* script;
    uint8_t chosen;
};
// Shown in the test's listing instead of the record's bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuChoice : public PopupTest, public testing::WithParamInterface<MenuCase> {};

// Menus at (100, 100): entry bands of 14 pixels from y 101, separators of 6.
TEST_P(MenuChoice, ReturnsTheChosenNumber) {
    const MenuCase& c = GetParam();
    EXPECT_EQ(Menu(c.items, 100, 100, c.script), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuChoice,
    testing::Values(
        MenuCase{"word_between_separators", "|-|  Slovo  |-|", "key Enter\n", 1},
        MenuCase{"down_skips_separator", "A|-|B", "key Down\nkey Enter\n", 2},
        MenuCase{"up_on_first", "A|B", "key Up\nkey Enter\n", 1},
        MenuCase{"down_on_last", "A|B", "key Down\nkey Down\nkey Enter\n", 2},
        MenuCase{"down_down_up", "A|-|-|B|C", "key Down\nkey Down\nkey Up\nkey Enter\n", 2},
        MenuCase{"empty_entry_counts", "A||B", "key Down\nkey Down\nkey Enter\n", 3},
        MenuCase{"other_keys_ignored", "A|B", "key F1\nkey x\nkey Right\nkey Enter\n", 1},
        MenuCase{"esc", "A|B", "key Down\nkey Esc\n", 0},
        MenuCase{"click_outside", "A|B", "click left 50 50\n", 0},
        MenuCase{"click_entry", "A|-|B", "click left 105 125\n", 2},
        MenuCase{"click_separator", "A|-|B", "click left 105 117\nkey Down\nkey Enter\n", 2},
        MenuCase{"click_frame", "A|B", "click left 100 105\nkey Esc\n", 0},
        MenuCase{"keys_then_click", "A|B|C", "key Down\nkey Down\nclick left 105 105\n", 1},
        MenuCase{"hover_then_enter", "A|B|C", "move 105 120\nkey Enter\n", 2},
        MenuCase{"hover_off_then_enter", "A|B|C", "move 105 120\nmove 300 300\nkey Enter\n", 1},
        MenuCase{"right_button_hovers", "A|B|C",
                 "move 105 130\npress right\nmove 105 120\n"
                 "release right\nkey Enter\n",
                 2}),
    [](const testing::TestParamInfo<MenuCase>& param) { return param.param.name; });

// Texts with nothing to choose open no menu and do not even wait.
TEST_F(PopupTest, NothingToChooseOpensNothing) {
    for (const std::string& items :
         {std::string(), std::string("   "), std::string(" -|- | -|"), std::string(255, '|')}) {
        const std::vector<uint8_t> before = Screen();
        const uint64_t polls = platform::PollCount();
        EXPECT_EQ(toolkit::PopupMenu(100, 100, items), 0);
        EXPECT_EQ(platform::PollCount(), polls);
        EXPECT_TRUE(before == Screen());
    }
}

TEST_F(PopupTest, Layout) {
    const int band = display::TextHeight() + 6;
    struct Case {
        std::string items;
        int16_t x, y;
        Box want;
    };
    const int w4 = display::TextWidthOfChars(4) + 6, w30 = display::TextWidthOfChars(30) + 6;
    const std::string many = [] {
        std::string text = "A";
        while (text.size() < 253) text += "|A";
        return text;
    }();
    for (const Case& c : {
             // Moved left and up to end at the screen's right and bottom edges.
             Case{"Abcd|-|Ef", 630, 470, {639 - w4, 479 - (2 * band + 6 + 4), 639, 479}},
             Case{"Abcd|Ef", -40, -3, {0, 0, w4, 2 * band + 4}},
             // An entry of 40 characters shows its first 30.
             Case{std::string(40, 'x') + "|B", 100, 100, {100, 100, 100 + w30, 100 + 2 * band + 4}},
             // Taller than the screen: the top stays on it.
             Case{many, 100, 300, {100, 0, 100 + display::TextWidthOfChars(1) + 6, 479}},
         }) {
        const Box box = MenuBox(c.items, c.x, c.y);
        EXPECT_EQ(box.x1, c.want.x1) << c.items;
        EXPECT_EQ(box.y1, c.want.y1) << c.items;
        EXPECT_EQ(box.x2, c.want.x2) << c.items;
        EXPECT_EQ(box.y2, c.want.y2) << c.items;
    }
}

TEST_F(PopupTest, LooksOfTheFileMenu) {
    const std::vector<uint8_t> before = Screen();
    Menu(toolkit::GetText(111), 200, 150, "key Down\nshot menu.png\nkey Esc\n");
    const host::Picture shot = support::ReadIndexedPng("menu.png");
    const Box box = Changed(before, shot.indices);
    ASSERT_EQ(box.x1, 200);
    EXPECT_TRUE(
        support::MatchesGolden("popup_menu", support::Crop(shot, box.x1, box.y1, box.x2, box.y2)));
}

// With the default font for dialogs the menu is measured in that font, and
// the caller's style comes back afterwards.
TEST_F(PopupTest, DefaultFontForDialogs) {
    toolkit::DialogsUseDefaultFont() = true;
    display::SetTextScale(2, 2, 16);
    const display::TextStyle* const stack = display::Text().TextStyleStack;
    const Box box = MenuBox("Abcd|Ef", 100, 100);
    EXPECT_EQ(box.x2 - box.x1, 8 + 3 * toolkit::DefaultFont().advance + 6);
    EXPECT_EQ(display::Text().TextScaleX, 2);
    EXPECT_EQ(display::Text().TextAdvance, 16);
    EXPECT_EQ(display::Text().TextStyleStack, stack);
}

// Too little heap for the entries: nothing opens, nothing is kept.
TEST_F(PopupTest, HeapOfAFewBytes) {
    toolkit::DialogsUseDefaultFont() = true;
    display::SetTextScale(2, 2, 16);
    SqueezeHeap(80);
    const size_t free_before = platform::HeapMemAvail();
    const std::vector<uint8_t> before = Screen();
    EXPECT_EQ(toolkit::PopupMenu(100, 100, "Otevřít|Nápověda|-|Smazat"_cp852), 0);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    EXPECT_TRUE(before == Screen());
    EXPECT_EQ(display::Text().TextScaleX, 2);
    EXPECT_EQ(display::Text().TextAdvance, 16);
}

// Without extended memory the background goes to a swap file, comes
// back, and the swap file goes away again.
TEST_F(PopupTest, WithoutExtendedMemory) {
    Boot(false);
    const int swap_files = support::SwapFiles(".");
    ASSERT_GE(swap_files, 1) << "the text table should be in a swap file here";
    EXPECT_EQ(Menu("A|-|B", 300, 200, "key Down\nkey Enter\n"), 2);
    EXPECT_EQ(support::SwapFiles("."), swap_files);
}

}  // namespace
