// The text entry field, driven as a dialog drives it: a headless script
// types and clicks while a small loop waits for input and polls the field
// until it is confirmed, cancelled or left. Each case checks the text, the
// caret and the state the field ends in; the drawing is checked on the
// frame buffer.
#include <gtest/gtest.h>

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
#include "platform/Heap.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/EditField.h"
#include "toolkit/Toolkit.h"

namespace {

using platform::operator""_cp852;
using toolkit::EditField;

constexpr int16_t kFieldX = 100, kFieldY = 100;  // every field of the cases lies here

using support::Pixel;

bool ScriptUsedUp() { return support::ScriptStepsLeft() == 0; }

// What a dialog does with its field: wait, poll, wait for the buttons to
// come up (keeping waiting keys, which the field may have put there
// itself), until the field is confirmed, cancelled or left.
void RunField(EditField& field) {
    do {
        input::WaitForInput();
        toolkit::PollEditField(field);
        while (input::MouseButtons() != 0) input::PollMouse();
    } while (field.state == toolkit::kFieldEditing || field.state == toolkit::kFieldIdle);
}

class EditFieldTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        ASSERT_TRUE(support::StartToolkit(options, false));
        display::SelectFont(toolkit::DefaultFont(), true);
        display::FillBox(0, 0, 639, 479, 7, display::kDrawCopy);
    }
    void TearDown() override { support::StopScript(); }
};

struct KeyCase {
    const char* name;
    const char* initial;  // UTF-8
    uint8_t max_len;
    bool filter;
    const char* script;
    const char* text;  // UTF-8, or raw bytes for the arrow characters
    int16_t cursor;
    uint8_t state;
    bool changed;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditFieldKeys : public EditFieldTest, public testing::WithParamInterface<KeyCase> {};

common::ShortText Cp852(const char* utf8) {
    common::ShortText out;
    const std::string_view text(utf8);
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        uint8_t byte = '?';
        if (platform::DecodeUtf8(text, &pos, &code)) platform::UnicodeToCp852(code, &byte);
        out.Append(char(byte));
    }
    return out;
}

TEST_P(EditFieldKeys, EndsWithTheTextCaretAndState) {
    const KeyCase& c = GetParam();
    EditField field;
    toolkit::InitEditField(kFieldX, kFieldY, c.max_len, Cp852(c.initial), true, c.filter, field);
    ASSERT_TRUE(support::DriveScript(c.script));
    RunField(field);
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_EQ(field.text.view(), Cp852(c.text).view());
    EXPECT_EQ(field.cursor, c.cursor);
    EXPECT_EQ(field.state, c.state);
    EXPECT_EQ(field.changed, c.changed);
}

// The field's box spans x 100 .. 100 + 8 x maxLen + 5; characters start at
// x 104, one every 8 pixels; the caret for position p is at 103 + 8p.
INSTANTIATE_TEST_SUITE_P(
    Table, EditFieldKeys,
    testing::Values(
        KeyCase{"typing_replaces_selection", "abc", 10, false, "type x\nkey Enter", "x", 1, 2,
                true},
        KeyCase{"full_text_refuses_then_backspace_frees", "abc", 3, false,
                "key End\ntype d\nkey Backspace\ntype e\nkey Enter", "abe", 3, 2, true},
        KeyCase{"esc_restores_setup_text_selected", "abc", 10, false, "key End\ntype de\nkey Esc",
                "abc", -1, 3, true},
        KeyCase{"filter_refuses_dos_reserved", "", 20, true,
                "type  \"*/<>?|\nkey Ctrl+a\ntype a:\\č.1ř\nkey Enter", "a:\\č.1ř", 7, 2, true},
        KeyCase{"no_filter_takes_everything", "", 20, false, "type a b*?\nkey Enter", "a b*?", 5, 2,
                true},
        KeyCase{"right_from_selection_puts_caret_at_start", "abc", 10, false,
                "key Right\ntype x\nkey Enter", "xabc", 1, 2, true},
        KeyCase{"left_from_selection_puts_caret_at_start", "abc", 10, false,
                "key Left\nkey Left\ntype x\nkey Enter", "xabc", 1, 2, true},
        KeyCase{"home_end_left_del", "abcd", 10, false,
                "key Home\nkey End\nkey Left\nkey Left\nkey Del\nkey Right\nkey Right\nkey Del\n"
                "key Enter",
                "abd", 3, 2, true},
        KeyCase{"ctrl_del_empties_selection", "abc", 10, false, "key Ctrl+Del\nkey Enter", "", 0, 2,
                true},
        KeyCase{"backspace_empties_selection_then_stops_at_start", "abc", 10, false,
                "key Backspace\nkey Backspace\nkey Enter", "", 0, 2, true},
        KeyCase{"backspace_at_start_deletes_nothing", "abc", 10, false,
                "key Home\nkey Backspace\nkey Enter", "abc", 0, 2, false},
        KeyCase{"alt_arrows_type_arrow_characters", "", 10, false,
                "key Alt+Left\nkey Alt+Right\nkey Alt+Up\nkey Alt+Down\nkey Enter",
                "\x1b\x1a\x18\x19", 4, 2, true},
        // Only the left arrow skips the filter; the others come back through
        // the keyboard buffer and are refused as control characters.
        KeyCase{"alt_arrows_with_filter", "", 10, true,
                "key Alt+Right\nkey Alt+Left\nkey Alt+Up\nkey Alt+Down\nkey Enter", "\x1b", 1, 2,
                true},
        KeyCase{"tab_leaves", "abc", 10, false, "key Tab", "abc", -1, 4, false},
        KeyCase{"shift_tab_leaves", "abc", 10, false, "key Shift+Tab", "abc", -1, 4, false},
        KeyCase{"other_extended_keys_do_nothing", "abc", 10, false,
                "key F5\nkey PgUp\nkey Ins\nkey Up\nkey Enter", "abc", -1, 2, false},
        KeyCase{"percent_codes_stay_literal", "", 10, false, "type %%b015\nkey Enter", "%%b015", 6,
                2, true},
        KeyCase{"max_len_zero_takes_nothing", "abc", 0, false, "type x\nkey Enter", "", -1, 2,
                false},
        KeyCase{"click_left_of_first_character", "abc", 10, false, "click left 101 105\nkey Enter",
                "abc", 0, 2, false},
        KeyCase{"click_between_characters", "abcd", 10, false,
                "click left 121 105\ntype x\nkey Enter", "abxcd", 3, 2, true},
        KeyCase{"click_far_right_of_text", "abc", 10, false, "click left 180 112\nkey Enter", "abc",
                3, 2, false},
        KeyCase{"click_outside_leaves", "abc", 10, false, "click left 300 300", "abc", -1, 4,
                false}),
    [](const testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

// A set-up text longer than maxLen, or than 100, is cut; maxLen beyond 100
// still lets no more than 100 characters in.
TEST_F(EditFieldTest, SetUpCutsTheTextToWhatTheFieldHolds) {
    const std::string long_text(255, 'w');
    EditField short_field, long_field;
    toolkit::InitEditField(kFieldX, kFieldY, 5, long_text, true, false, short_field);
    EXPECT_EQ(short_field.text.view(), "wwwww");
    EXPECT_EQ(short_field.savedText.view(), "wwwww");
    toolkit::InitEditField(kFieldX, 200, 200, long_text, true, false, long_field);
    EXPECT_EQ(long_field.text.length(), 100);
    ASSERT_TRUE(support::DriveScript("key End\ntype x\nkey Enter"));
    RunField(long_field);
    EXPECT_EQ(long_field.text.length(), 100);
}

// After Esc the field still has the input: typing replaces the restored,
// selected text, and a key that puts the caret back makes it an editing
// field again, drawn with its caret rather than as a selection.
TEST_F(EditFieldTest, CancelledFieldGoesOnTakingKeys) {
    EditField field;
    toolkit::InitEditField(kFieldX, kFieldY, 10, "abc", true, false, field);
    ASSERT_TRUE(support::DriveScript("key End\ntype d\nkey Esc"));
    RunField(field);
    ASSERT_EQ(field.state, toolkit::kFieldCancelled);
    EXPECT_EQ(Pixel(102, 102), 1);

    platform::BiosStoreKeystroke(0, 0x4B);  // Left
    toolkit::PollEditField(field);
    EXPECT_EQ(field.state, toolkit::kFieldEditing);
    EXPECT_EQ(field.cursor, 0);
    EXPECT_EQ(Pixel(103, 105), 16);
    EXPECT_EQ(Pixel(102, 102), 15);

    ASSERT_TRUE(support::DriveScript("key Esc"));
    RunField(field);
    ASSERT_EQ(field.state, toolkit::kFieldCancelled);
    ASSERT_TRUE(support::DriveScript("type z\nkey Enter"));
    RunField(field);
    EXPECT_EQ(field.text.view(), "z");
    EXPECT_EQ(field.state, toolkit::kFieldConfirmed);
}

// Idle, confirmed and left fields leave the keyboard to the dialog; a
// click inside takes the input back with the whole text selected.
TEST_F(EditFieldTest, FieldWithoutTheInputReadsNoKeysUntilClicked) {
    struct Case {
        const char* name;
        bool active;
        const char* script;  // brings the field into the state
        uint8_t state;
    };
    const Case cases[] = {{"idle", false, "", toolkit::kFieldIdle},
                          {"confirmed", true, "key End\nkey Enter", toolkit::kFieldConfirmed},
                          {"left", true, "key End\nkey Tab", toolkit::kFieldLeft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditField field;
        toolkit::InitEditField(kFieldX, kFieldY, 10, "abc", c.active, false, field);
        if (*c.script != 0) {
            ASSERT_TRUE(support::DriveScript(c.script));
            RunField(field);
        }
        ASSERT_EQ(field.state, c.state);
        platform::BiosStoreKeystroke('q', 0x10);
        toolkit::PollEditField(field);
        EXPECT_EQ(platform::KeyboardBufferedCount(), 1);
        EXPECT_EQ(field.text.view(), "abc");
        EXPECT_EQ(field.state, c.state);
        input::FlushKeys();

        ASSERT_TRUE(support::DriveScript("click left 150 110\nkey Enter"));
        RunField(field);
        EXPECT_EQ(field.cursor, toolkit::kFieldAllSelected);
        EXPECT_EQ(field.state, toolkit::kFieldConfirmed);
    }
}

// The look of each state, and "%%" codes drawn as typed whatever markup
// mode the caller uses, which the field leaves as it found it.
TEST_F(EditFieldTest, DrawsEachStateAsItsLook) {
    display::Text().TextMarkupMode = display::kMarkupCodes;
    EditField selected, editing, idle, literal;
    toolkit::InitEditField(kFieldX, 100, 10, "Soubor", true, false, selected);
    toolkit::InitEditField(kFieldX, 120, 10, "Soubor", true, false, editing);
    toolkit::InitEditField(kFieldX, 140, 10, "Soubor", false, false, idle);
    toolkit::InitEditField(kFieldX, 160, 10, "%%b015", false, false, literal);
    editing.cursor = 2;
    toolkit::DrawEditField(editing);
    input::HidePointer();
    EXPECT_EQ(display::Text().TextMarkupMode, display::kMarkupCodes);

    struct Probe {
        int x, y;
        uint8_t colour;
    };
    const Probe probes[] = {
        {100, 100, 8},  {185, 113, 28}, {184, 112, 15},  // the sunken white box, 85 x 13
        {102, 102, 1},  {102, 111, 1},                   // the selection's blue ground
        {119, 122, 16}, {119, 131, 16}, {119, 121, 15},  // the caret at position 2, rows 2..11
        {103, 142, 15}, {119, 142, 15},                  // no caret and no ground when idle
    };
    for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    const int ink = support::CountColour(104, 163, 151, 170, 0);
    EXPECT_GT(ink, 20) << "the code was taken as a code, not drawn";

    EXPECT_TRUE(support::MatchesGolden("editfield_states", support::CropScreen(95, 95, 194, 174)));
}

// A dialog's pass over an idle field allocates nothing and touches no
// heap, so a field works on a heap of a few bytes.
TEST_F(EditFieldTest, WorksWithoutHeap) {
    while (platform::HeapMaxAvail() > 16) platform::HeapAlloc(platform::HeapMaxAvail() - 8);
    const size_t free_before = platform::HeapMemAvail();
    EditField field;
    toolkit::InitEditField(kFieldX, kFieldY, 10, "abc", true, true, field);
    ASSERT_TRUE(support::DriveScript("key End\ntype de\nkey Backspace\nkey Alt+Left\nkey Enter"));
    RunField(field);
    EXPECT_EQ(field.text.view(), "abcd\x1b");
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

}  // namespace
