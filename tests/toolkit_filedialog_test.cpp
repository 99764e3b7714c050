// The file selection dialog, used as a user uses it: a headless script
// browses a prepared tree mounted as drive E:, types, clicks and answers
// the boxes while the test calls SelectFile. Each case checks the path it
// returned, DialogCancelled, the files on disk, that the current directory
// is the one of the call, and that the screen is restored byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Font.h"
#include "display/Lines.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "storage/Directory.h"
#include "storage/Files.h"
#include "storage/Xms.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileDialogActions.h"
#include "toolkit/FileList.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;

constexpr int kWidth = 640, kHeight = 480;
// The dialog's geometry in 640 x 480: the list box's corners and the
// buttons' column do not depend on the title's height.
constexpr int kX1 = 222, kY1 = 186, kX2 = 339, kY2 = 297, kButtonX = 368;
constexpr int kConfirmY = kY1 + 76, kCancelY = kY1 + 100;
constexpr int kWindowX1 = 219, kWindowX2 = 399;

std::string RowClick(const char* button, int row) {
    return std::string("click ") + button + " 260 " + std::to_string(kY1 + 6 + 11 * row) + "\n";
}

using support::FillPattern;
using support::Screen;

void Touch(const fs::path& path, const char* text = "x") { std::ofstream(path) << text; }

std::string CurrentDirectory() {
    common::ShortText path;
    storage::GetCurrentDirectory(0, path);
    return std::string(path.view());
}

// Stands in for DOS's directory search, to act at the moment a listing is
// complete (as someone else would, between the dialog's reading and its
// next action) or to refuse a directory as unreadable.
struct SearchHook {
    std::string directory;   // where to act ("E:\SUB")
    uint8_t attributes = 0;  // after a search with this mask has run out
    std::function<void()> action;
    std::string unreadable;  // searches in this directory fail with access denied
    uint8_t last_attributes = 0;
};
SearchHook hook;

void Fire() {
    if (hook.action && hook.last_attributes == hook.attributes &&
        CurrentDirectory() == hook.directory) {
        auto action = std::move(hook.action);
        hook.action = nullptr;
        action();
    }
}
uint16_t HookFirst(const char* pattern, uint8_t attributes, platform::DosFindData* found) {
    hook.last_attributes = attributes;
    if (!hook.unreadable.empty() && CurrentDirectory() == hook.unreadable)
        return platform::kDosAccessDenied;
    const uint16_t error = platform::DosFindFirst(pattern, attributes, found);
    if (error) Fire();
    return error;
}
uint16_t HookNext(platform::DosFindData* found) {
    const uint16_t error = platform::DosFindNext(found);
    if (error) Fire();
    return error;
}

// The program's texts are code page 852; the tables here are UTF-8.
std::string Cp852(std::string_view utf8) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        uint8_t byte = '?';
        if (platform::DecodeUtf8(utf8, &pos, &code)) platform::UnicodeToCp852(code, &byte);
        out += char(byte);
    }
    return out;
}

struct Outcome {
    std::string result;  // UTF-8
    bool cancelled = false;
};

class FileDialogTest : public testing::Test {
  protected:
    fs::path tree;
    std::vector<uint8_t> before;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        tree = fs::current_path() / "tree";
        fs::remove_all(tree);
        fs::create_directories(tree / "SUB" / "DEEP");
        fs::create_directories(tree / "ADIR");
        for (const char* f : {"A.KUR", "B.KUR", "K1.KUR", "K2.KUR", "C.PAL", "KEEP.TXT",
                              "Long file name.kur", "SUB/INNER.KUR"})
            Touch(tree / f);
        // MANY holds "..", F00.TXT .. F23.TXT: three pages.
        fs::create_directories(tree / "MANY");
        for (int i = 0; i < 24; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            Touch(tree / "MANY" / name);
        }
        hook = SearchHook();
    }
    void TearDown() override {
        support::StopScript();
        hook = SearchHook();
    }

    // Drive E: is the tree; the toolkit's data files are read from the
    // build before the current directory moves to E:\.
    void Start(int floppies = 0, std::vector<platform::DriveMapping> more = {}) {
        ASSERT_TRUE(support::StartToolkitOnDriveE(tree.string(), floppies, more));
        ASSERT_EQ(toolkit::GetText(110).view(), "Jednotky");
        storage::DirectoryServices() = {HookFirst, HookNext};
    }

    // Plays the script into SelectFile and checks what every run must
    // leave: the script used up, the current directory of the call, the
    // screen as it was.
    Outcome Run(const std::string& script, std::string_view initial = "",
                std::string_view masks = "", bool active = false) {
        FillPattern();
        before = Screen();
        const std::string directory = CurrentDirectory();
        support::DriveScript("move 600 450\n" + script);
        const common::ShortText result = toolkit::SelectFile("", initial, masks, active);
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        support::StopScript();
        EXPECT_EQ(CurrentDirectory(), directory);
        Outcome outcome;
        outcome.result = std::string(result.view());  // the cases use ASCII names
        outcome.cancelled = toolkit::DialogCancelled();
        return outcome;
    }
    void ExpectScreenRestored() {
        EXPECT_TRUE(Screen() == before) << "the screen was not restored";
    }
};

// A directory whose host name needs an alias is listed, opened and
// reported by its alias.
TEST_F(FileDialogTest, AliasedDirectoryOpensTheRightHostDirectory) {
    fs::create_directories(tree / "Long folder");
    Touch(tree / "Long folder" / "inside.kur");
    Start();
    std::string alias;
    ASSERT_TRUE(platform::HostPathToDos((tree / "Long folder").string(), &alias));
    const Outcome outcome = Run("type l\nkey Enter\ntype i\nkey Enter\n");
    EXPECT_EQ(outcome.result, alias + "\\INSIDE.KUR");
    EXPECT_NE(alias.find('~'), std::string::npos) << alias;
}

// A key that moves the selection repaints the rows it concerns and
// nothing else: the rest of the dialog stays as it was drawn.
TEST_F(FileDialogTest, MovingTheSelectionRedrawsOnlyTheListRows) {
    Start();
    const std::string shots = fs::current_path().string();
    Run("shot " + shots + "/a.png\nkey Down\nshot " + shots + "/b.png\nkey Esc\n");
    const host::Picture a = support::ReadIndexedPng(shots + "/a.png");
    const host::Picture b = support::ReadIndexedPng(shots + "/b.png");
    ASSERT_EQ(a.indices.size(), b.indices.size());
    const support::ChangedBox box = support::Changed(a.indices, b.indices);
    // From the drives entry to ADIR: rows 0 and 1 only.
    EXPECT_EQ(box.x1, kX1 + 1);
    EXPECT_EQ(box.y1, kY1 + 1);
    EXPECT_EQ(box.x2, kX2 - 1);
    EXPECT_EQ(box.y2, kY1 + 22);
}

struct ScriptCase {
    const char* name;
    const char* initial;
    const char* masks;
    bool active;
    int floppies;
    std::string script;
    const char* result;
    bool cancelled;
    std::vector<const char*> gone;     // host paths under the tree that must be deleted
    std::vector<const char*> present;  // and that must exist
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class FileDialogScripts : public FileDialogTest, public testing::WithParamInterface<ScriptCase> {};

TEST_P(FileDialogScripts, ReturnsThePathAndLeavesTheFiles) {
    const ScriptCase& c = GetParam();
    Start(c.floppies);
    const Outcome outcome = Run(c.script, c.initial, c.masks, c.active);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.cancelled, c.cancelled);
    ExpectScreenRestored();
    for (const char* path : c.gone) EXPECT_FALSE(fs::exists(tree / path)) << path;
    for (const char* path : c.present) EXPECT_TRUE(fs::exists(tree / path)) << path;
}

// The root of E: lists: Jednotky, ADIR, MANY, SUB, A.KUR, B.KUR, K1.KUR, K2.KUR,
// LONGFI~1.KUR, C.PAL, KEEP.TXT.
const std::string kCancelClick =
    "click left " + std::to_string(kButtonX) + " " + std::to_string(kCancelY) + "\n";
const std::string kConfirmClick =
    "click left " + std::to_string(kButtonX) + " " + std::to_string(kConfirmY) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FileDialogScripts,
    testing::Values(
        ScriptCase{"typed_initial_selects_and_enter_accepts", "", "", false, 0,
                   "type b\nkey Enter\n", "E:\\B.KUR", false},
        ScriptCase{"typed_name_gets_no_extension", "", "", false, 0,
                   "key Tab\ntype ABC\nkey Enter\n", "E:\\ABC", false},
        ScriptCase{"confirm_button_while_editing_accepts_the_field", "", "", false, 0,
                   "key Shift+Tab\ntype N1\n" + kConfirmClick, "E:\\N1", false},
        ScriptCase{"into_subdirectory", "", "", false, 0, "type s\nkey Enter\ntype i\nkey Enter\n",
                   "E:\\SUB\\INNER.KUR", false},
        ScriptCase{"into_subdirectory_and_back", "", "", false, 0,
                   "type s\nkey Enter\nkey Home\nkey Enter\ntype c\nkey Enter\n", "E:\\C.PAL",
                   false},
        ScriptCase{"to_the_drive_list_and_back", "", "", false, 0,
                   "key Enter\ntype t\nkey Enter\ntype k\nkey Enter\n", "E:\\K1.KUR", false},
        ScriptCase{"missing_floppy_row_does_nothing", "", "", false, 0,
                   "key Enter\nkey Enter\ntype t\nkey Enter\ntype c\nkey Enter\n", "E:\\C.PAL",
                   false},
        ScriptCase{"floppy_not_ready_message_keeps_the_drive_list", "", "", false, 1,
                   "key Enter\nkey Enter\nkey Enter\ntype t\nkey Enter\ntype c\nkey Enter\n",
                   "E:\\C.PAL", false},
        ScriptCase{
            "opening_a_drive_shows_its_root", "E:\\SUB\\", "", false, 0,
            "key Down\nkey Enter\nkey Home\nkey Enter\ntype t\nkey Enter\ntype c\nkey Enter\n",
            "E:\\C.PAL", false},
        ScriptCase{"second_click_opens_and_accepts", "", "", false, 0,
                   RowClick("left", 3) + RowClick("left", 3) + RowClick("left", 2) + "move 260 " +
                       std::to_string(kY1 + 6 + 22) + "\npress left\nrelease left\n",
                   "E:\\SUB\\INNER.KUR", false},
        ScriptCase{"esc_cancels", "", "", false, 0, "key Esc\n", "", true},
        ScriptCase{"cancel_button_cancels", "", "", false, 0, kCancelClick, "", true},
        ScriptCase{"esc_in_the_field_cancels", "", "", true, 0, "type abc\nkey Esc\n", "", true},
        ScriptCase{"empty_name_is_not_a_cancel", "", "", false, 0, "key Tab\nkey Enter\n", "",
                   false},
        ScriptCase{"refused_characters_leave_the_name_empty", "", "", false, 0,
                   "key Tab\ntype  \"*/<>?|\nkey Enter\n", "", false},
        ScriptCase{"initial_directory_and_file", "E:\\SUB\\TEST.KUR", "", true, 0, "key Enter\n",
                   "E:\\SUB\\TEST.KUR", false},
        ScriptCase{"initial_long_name_is_cut_to_eight_and_four", "SUB\\LONGBASENAME.KURZ", "", true,
                   0, "key Enter\n", "E:\\SUB\\LONGBASE.KUR", false},
        ScriptCase{"initial_existing_directory_has_an_empty_field", "E:\\SUB", "", true, 0,
                   "key Enter\n", "", false},
        ScriptCase{"masks_make_one_run_each", "", "*.TXT,*.PAL", false, 0,
                   "key End\nkey Up\nkey Enter\n", "E:\\KEEP.TXT", false},
        ScriptCase{"delete_answered_yes",
                   "",
                   "",
                   false,
                   0,
                   "key End\nkey Del\nkey Enter\nkey Enter\n",
                   "E:\\C.PAL",
                   false,
                   {"KEEP.TXT"}},
        ScriptCase{"delete_answered_no",
                   "",
                   "",
                   false,
                   0,
                   "key End\nkey Del\nkey Esc\nkey Esc\n",
                   "",
                   true,
                   {},
                   {"KEEP.TXT"}},
        ScriptCase{"delete_by_alias_removes_the_host_file",
                   "",
                   "",
                   false,
                   0,
                   "type l\nkey Del\nkey Enter\nkey Enter\n",
                   "E:\\C.PAL",
                   false,
                   {"Long file name.kur"},
                   {"C.PAL"}},
        ScriptCase{
            "delete_from_the_menu_key",
            "",
            "",
            false,
            0,
            "type aa\nkey Menu\nkey Down\nkey Down\nkey Down\nkey Enter\nkey Enter\nkey Esc\n",
            "",
            true,
            {"A.KUR"},
            {"B.KUR"}},
        ScriptCase{"right_click_selects_and_opens_the_menu", "", "", false, 0,
                   RowClick("right", 5) + "key Enter\n", "E:\\B.KUR", false},
        ScriptCase{"new_directory_is_appended_selected_and_opens",
                   "",
                   "",
                   false,
                   0,
                   "key Ctrl+n\ntype NEWDIR\nkey Enter\nkey Enter\nkey Tab\ntype x\nkey Enter\n",
                   "E:\\NEWDIR\\x",
                   false,
                   {},
                   {"NEWDIR"}},
        ScriptCase{"new_directory_with_a_path_is_refused",
                   "",
                   "",
                   false,
                   0,
                   "key Ctrl+n\ntype ADIR\\X\nkey Enter\nkey Enter\nkey Esc\n",
                   "",
                   true,
                   {"ADIR/X"}},
        ScriptCase{"new_directory_that_exists_gives_a_message", "", "", false, 0,
                   "key Ctrl+n\ntype SUB\nkey Enter\nkey Enter\nkey Esc\n", "", true},
        ScriptCase{"cancelled_prompt_then_accepted_name", "", "", false, 0,
                   "key Ctrl+n\nkey Esc\nkey Tab\ntype y\nkey Enter\n", "E:\\y", true},
        ScriptCase{"three_help_pages", "", "", false, 0,
                   "key F1\nkey Enter\nkey Enter\nkey Enter\ntype b\nkey Enter\n", "E:\\B.KUR",
                   false},
        ScriptCase{"information_box_closes_back_to_the_list", "", "", false, 0,
                   "key End\nkey Alt+Enter\nkey Enter\nkey Up\nkey Enter\n", "E:\\C.PAL", false},
        ScriptCase{"scroll_bar_pages_the_list", "E:\\MANY\\", "", false, 0,
                   "click left 345 " + std::to_string(kY1 + 80) + "\nkey Up\nkey Enter\n",
                   "E:\\MANY\\F18.TXT", false}),
    [](const testing::TestParamInfo<ScriptCase>& p) { return std::string(p.param.name); });

TEST_F(FileDialogTest, DialogAndDriveListLook) {
    Start(1);
    const std::string shots = fs::current_path().string();
    const Outcome outcome =
        Run("shot " + shots + "/root.png\nkey Enter\nshot " + shots + "/drives.png\nkey Esc\n");
    EXPECT_TRUE(outcome.cancelled);
    for (const char* name : {"root", "drives"}) {
        const host::Picture shot = support::ReadIndexedPng(shots + "/" + name + ".png");
        host::Picture crop;
        crop.width = kWindowX2 - kWindowX1 + 1;
        crop.height = 170;
        crop.palette = shot.palette;
        for (int y = 0; y < crop.height; ++y)
            for (int x = 0; x < crop.width; ++x)
                crop.indices.push_back(
                    shot.indices[size_t(y + 168) * kWidth + size_t(x + kWindowX1)]);
        EXPECT_TRUE(support::MatchesGolden(std::string("filedialog_") + name, crop));
    }
}

TEST_F(FileDialogTest, InformationBoxShowsSizeDateAndAttributes) {
    Touch(tree / "SIZED.TXT", std::string(3000, 'x').c_str());
    struct tm when {};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 8;
    const struct utimbuf times = {timegm(&when), timegm(&when)};
    ASSERT_EQ(utime((tree / "SIZED.TXT").c_str(), &times), 0);
    Start();
    const std::string shots = fs::current_path().string();
    Run("type s\ntype s\nkey Alt+Enter\nshot " + shots + "/info.png\nkey Enter\nkey Esc\n");
    const host::Picture shot = support::ReadIndexedPng(shots + "/info.png");
    host::Picture crop;
    crop.width = 320;
    crop.height = 120;
    crop.palette = shot.palette;
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x)
            crop.indices.push_back(shot.indices[size_t(y + 180) * kWidth + size_t(x + 160)]);
    EXPECT_TRUE(support::MatchesGolden("filedialog_info", crop));
}

// Bad input: none of these may crash, lose the start directory or leave
// the screen changed.

TEST_F(FileDialogTest, TwentyThousandFilesEndSelectsTheLast) {
    fs::create_directories(tree / "BIG");
    for (int i = 0; i < 20000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        std::ofstream(tree / "BIG" / name).flush();
    }
    Start();
    const Outcome outcome = Run("key End\nkey PgUp\nkey End\nkey Enter\n", "E:\\BIG\\");
    EXPECT_EQ(outcome.result, "E:\\BIG\\F19999.DAT");
    ExpectScreenRestored();
}

// More files than the list holds (its limit lowered from 65,535 to 8): the
// list holds the part around the open file, the path box says which part,
// and any name can still be typed.
TEST_F(FileDialogTest, AListOverItsLimitHoldsTheOpenFileAndSaysWhichPart) {
    Start();
    const uint16_t limit = toolkit::FileListLimit();
    toolkit::FileListLimit() = 8;
    const std::string shots = fs::current_path().string();
    // "..", then 7 of F00..F23.TXT: F12..F18, the 13th to 19th of 24.
    const Outcome held = Run("shot " + shots +
                                 "/part.png\nkey End\nkey Up\nkey Up\nkey Up\n"
                                 "key Enter\n",
                             "E:\\MANY\\F15.TXT");
    const Outcome last = Run("key End\nkey Enter\n", "E:\\MANY\\F15.TXT");
    const Outcome typed = Run("key Tab\ntype F02.TXT\nkey Enter\n", "E:\\MANY\\F15.TXT");
    toolkit::FileListLimit() = limit;
    EXPECT_EQ(held.result, "E:\\MANY\\F15.TXT");
    EXPECT_EQ(last.result, "E:\\MANY\\F18.TXT");
    EXPECT_EQ(typed.result, "E:\\MANY\\F02.TXT");

    // The path box as the note draws it.
    const host::Picture shot = support::ReadIndexedPng(shots + "/part.png");
    display::PushTextStyle();
    display::SelectFont(toolkit::DefaultFont(), true);
    display::BevelBox(kX1, kY2 + 21, kWindowX2 - 3, kY2 + 34, 8, 15, 7, display::kDrawFilled);
    display::DrawText(kX1 + 5, kY2 + 24, 16, display::kDrawCopy, "Soubory 13-19 z 24"_cp852);
    display::PopTextStyle();
    const std::vector<uint8_t> drawn = Screen();
    for (int y = kY2 + 21; y <= kY2 + 34; ++y) {
        for (int x = kX1; x <= kWindowX2 - 3; ++x) {
            const size_t at = size_t(y) * kWidth + size_t(x);
            ASSERT_EQ(shot.indices[at], drawn[at]) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(FileDialogTest, DirectoryThatDisappearsWhileShown) {
    Start();
    hook.directory = "E:\\SUB";
    hook.attributes = 0x37;  // after the listing's one search
    hook.action = [this] { fs::remove_all(tree / "SUB"); };
    // Deleting a file that is gone changes nothing and says nothing; the
    // parent entry still leads out.
    const Outcome outcome =
        Run("key End\nkey Del\nkey Enter\nkey Home\nkey Enter\ntype c\nkey Enter\n", "E:\\SUB\\");
    EXPECT_FALSE(fs::exists(tree / "SUB"));
    EXPECT_EQ(outcome.result, "E:\\C.PAL");
    ExpectScreenRestored();
}

TEST_F(FileDialogTest, FileDeletedBySomeoneElseStaysListedWithoutAMessage) {
    Start();
    hook.directory = "E:\\";
    hook.attributes = 0x37;
    hook.action = [this] { fs::remove(tree / "KEEP.TXT"); };
    // The second Enter would close a message; without one it accepts the
    // entry, which is still selected.
    const Outcome outcome = Run("key End\nkey Del\nkey Enter\nkey Enter\n");
    EXPECT_EQ(outcome.result, "E:\\KEEP.TXT");
    ExpectScreenRestored();
}

TEST_F(FileDialogTest, FileThatCannotBeDeletedIsRefusedInWords) {
    Start();
    hook.directory = "E:\\";
    hook.attributes = 0x37;
    // Still there, but no file DOS can delete: a directory of its name.
    hook.action = [this] {
        fs::remove(tree / "KEEP.TXT");
        fs::create_directory(tree / "KEEP.TXT");
    };
    const std::string shots = fs::current_path().string();
    // The question's yes, then the refusal stands until Enter closes it.
    const Outcome outcome =
        Run("key End\nshot " + shots + "/listed.png\nkey Del\nkey Enter\nshot " + shots +
            "/refused.png\nkey Enter\nkey Esc\n");
    const host::Picture listed = support::ReadIndexedPng(shots + "/listed.png");
    const host::Picture refused = support::ReadIndexedPng(shots + "/refused.png");
    EXPECT_NE(listed.indices, refused.indices) << "no message for the refused delete";
    EXPECT_TRUE(fs::exists(tree / "KEEP.TXT"));
    ExpectScreenRestored();
}

TEST_F(FileDialogTest, UnreadableDirectoryShowsOnlyTheDrivesEntry) {
    fs::create_directories(tree / "LOCKED");
    Touch(tree / "LOCKED" / "SECRET.KUR");
    Start();
    hook.unreadable = "E:\\LOCKED";
    // Enter opens the drives entry, the only row; E: leads back to a
    // readable root.
    const Outcome outcome =
        Run("key Enter\ntype t\nkey Enter\ntype b\nkey Enter\n", "E:\\LOCKED\\SECRET.KUR");
    EXPECT_EQ(outcome.result, "E:\\B.KUR");
    ExpectScreenRestored();
}

TEST_F(FileDialogTest, DriveWhoseHostDirectoryIsGoneIsNotReady) {
    const fs::path gone = fs::current_path() / "gone";
    fs::create_directories(gone);
    Start(0, {{'F', gone.string()}});
    fs::remove_all(gone);
    // F: is the last drive: the not-ready message, then the drive list
    // again, from which E: opens.
    const Outcome outcome =
        Run("key Enter\nkey End\nkey Enter\nkey Enter\nkey Home\ntype t\nkey Enter\ntype b\n"
            "key Enter\n");
    EXPECT_EQ(outcome.result, "E:\\B.KUR");
    ExpectScreenRestored();
}

TEST_F(FileDialogTest, HeapTooSmallForTheDrivesEntryEndsWithAnEmptyResult) {
    Start();
    ASSERT_EQ(storage::ChangeDirectory("E:\\SUB"), 0);
    // Once the directories of the root have been read, the heap is taken,
    // so the drives entry the root needs does not fit.
    std::vector<void*> hog;
    hook.directory = "E:\\";
    hook.attributes = 0x37;
    hook.action = [&hog] {
        while (platform::HeapMaxAvail() >= sizeof(storage::DirEntry))
            hog.push_back(platform::HeapAlloc(platform::HeapMaxAvail()));
    };
    const Outcome outcome = Run("key Home\nkey Enter\nkey Enter\n");
    EXPECT_EQ(outcome.result, "");
    EXPECT_FALSE(outcome.cancelled);
    // With no heap left neither the message box nor the dialog can move
    // its background back; each clears its own area instead, and nothing
    // outside them is touched.
    const std::vector<uint8_t> after = Screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= 200 && x <= 440 && y >= 150 && y <= 340) continue;
            ASSERT_EQ(after[size_t(y) * kWidth + x], before[size_t(y) * kWidth + x])
                << x << "," << y;
        }
}

struct InfoCase {
    const char* name;
    const char* ext;
    uint8_t attr;
    uint32_t size;
    uint32_t time;
    const char* text;  // UTF-8
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class FileInfoTexts : public FileDialogTest, public testing::WithParamInterface<InfoCase> {};

TEST_P(FileInfoTexts, BuildTheBoxText) {
    Start();
    const InfoCase& c = GetParam();
    storage::DirEntry entry;
    entry.name.Assign(c.name);
    entry.ext.Assign(c.ext);
    entry.attr = c.attr;
    entry.size = c.size;
    entry.time = c.time;
    EXPECT_EQ(toolkit::FileInfoText(entry).view(), Cp852(c.text));
}

// 2021-03-07 09:05:08 packs as date 0x5267, time 0x48A4.
constexpr uint32_t kTime = 0x5267u << 16 | 0x48A4u;

INSTANTIATE_TEST_SUITE_P(
    Table, FileInfoTexts,
    testing::Values(InfoCase{"A", "KUR", 0x20, 3000, kTime,
                             "%%nVlastnosti souboru%%NJméno: A.KUR|Velikost: 3000 B (2 KB)|"
                             "Datum: 7.3.2021, 9:05:08|Atributy: archiv."},
                    InfoCase{"SUB", "", 0x10, 0, 0,
                             "%%nVlastnosti souboru%%NJméno: SUB|Velikost: 0 B (0 KB)|"
                             "Datum: 0.0.1980, 0:00:00|Atributy: adresář."},
                    InfoCase{
                        "ALL", "", 0x37, 4294967295u, 0xFFFFFFFFu,
                        "%%nVlastnosti souboru%%NJméno: ALL|Velikost: 4294967295 B (4194303 KB)|"
                        "Datum: 31.15.2107, 31:63:62|Atributy: adresář, jen pro čtení, skrytý, "
                        "systémový, archiv."},
                    InfoCase{"NONE", "X", 0x00, 1024, kTime,
                             "%%nVlastnosti souboru%%NJméno: NONE.X|Velikost: 1024 B (1 KB)|"
                             "Datum: 7.3.2021, 9:05:08|Atributy: žádné"}),
    [](const testing::TestParamInfo<InfoCase>& p) { return std::string(p.param.name); });

}  // namespace
