// The file list panel on real directories: what the list holds in both
// modes and in which order, how the selection and the visible rows move
// under every movement key, the scroll bar by pages, and the painting of the
// ten rows, checked on the frame buffer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "storage/Directory.h"
#include "storage/Files.h"
#include "storage/Xms.h"
#include "tests/support/Toolkit.h"
#include "toolkit/FileList.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using toolkit::FileList;

constexpr int16_t kX1 = 222, kY1 = 200;
constexpr input::KeyCode kHome = input::kKeyHome, kEnd = input::kKeyEnd, kPgUp = input::kKeyPgUp,
                         kPgDn = input::kKeyPgDn;

using support::Pixel;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class FileListTest : public testing::Test {
  protected:
    fs::path tree;

    // Drive E: is the test's own tree; the toolkit's data files are read
    // from the build before the current directory moves there.
    void Start(int floppies = 0, std::vector<platform::DriveMapping> more = {}) {
        ASSERT_TRUE(support::StartToolkitOnDriveE(tree.string(), floppies, more, false));
        list.x1 = kX1;
        list.y1 = kY1;
        list.x2 = int16_t(kX1 + display::TextWidthOfChars(14) + 5);
        list.y2 = int16_t(kY1 + 111);
    }
    void SetUp() override {
        tree = fs::current_path() / "tree";
        fs::remove_all(tree);
        fs::create_directories(tree);
    }
    void TearDown() override {
        toolkit::FreeFileList(list);
        platform::SetHostHooks({});
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const storage::DirEntry* e = list.first; e; e = e->next)
            names.push_back(std::string(toolkit::EntryFileName(e).view()));
        return names;
    }
    // Checks the links both ways and the count.
    void ExpectConsistent() const {
        uint16_t n = 0;
        const storage::DirEntry* prev = nullptr;
        for (const storage::DirEntry* e = list.first; e; prev = e, e = e->next, ++n)
            ASSERT_EQ(e->prev, prev);
        EXPECT_EQ(n, list.count);
        EXPECT_EQ(toolkit::EntryPosition(list, list.top), list.topIndex);
        EXPECT_LT(toolkit::EntryPosition(list, list.selected) - list.topIndex, 10);
    }
    uint16_t SelectedIndex() const { return toolkit::EntryPosition(list, list.selected); }

    FileList list;
};

TEST_F(FileListTest, RootListsDrivesEntryDirectoriesThenOneRunPerMask) {
    for (const char* d : {"ZDIR", "ADIR", "SUB.D"}) fs::create_directory(tree / d);
    for (const char* f : {"B.KUR", "A.KUR", "C.PAL", "A.PAL", "NOTE.TXT", "K.KUR"}) Touch(tree / f);
    Start();
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.KUR,*.PAL"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jednotky", "ADIR", "ZDIR", "SUB.D", "A.KUR",
                                                 "B.KUR", "K.KUR", "A.PAL", "C.PAL"}));
    EXPECT_EQ(list.first->attr, toolkit::kDriveEntryAttr);
    ExpectConsistent();
    EXPECT_EQ(list.selected, list.first);

    // "*.*" takes every file, in one sorted run of its own.
    toolkit::FreeFileList(list);
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.PAL,*.*"));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Jednotky", "ADIR", "ZDIR", "SUB.D", "A.PAL", "C.PAL",
                                        "A.KUR", "B.KUR", "K.KUR", "A.PAL", "C.PAL", "NOTE.TXT"}));
    ExpectConsistent();

    // A file that matches two patterns is listed twice; a pattern with a
    // space matches nothing.
    toolkit::FreeFileList(list);
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "A.*,*.KUR, *.PAL"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jednotky", "ADIR", "ZDIR", "SUB.D", "A.KUR",
                                                 "A.PAL", "A.KUR", "B.KUR", "K.KUR"}));
    ExpectConsistent();
}

// The directories' search gives the first wildcard pattern's run too; a
// pattern it cannot stand for (a path, a plain name) gets its own search,
// and a pattern that matches no file is not read again.
TEST_F(FileListTest, PatternsSharingTheDirectorySearchListWhatTheirOwnSearchWould) {
    fs::create_directories(tree / "SUB");
    for (const char* d : {"ADIR", "DIR.KUR"}) fs::create_directory(tree / d);
    for (const char* f : {"B.KUR", "A.KUR", "A", "NOTE.TXT", "SUB/S.KUR"}) Touch(tree / f);
    Start();
    const size_t free_before = platform::HeapMemAvail();
    struct Case {
        const char* masks;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"*.XYZ,*.KUR", {"A.KUR", "B.KUR"}},
        {"E:\\SUB\\*.KUR,A*.*", {"S.KUR", "A", "A.KUR"}},
        {"A,*.", {"A", "A"}},
        {"*.KUR,*.KUR", {"A.KUR", "B.KUR", "A.KUR", "B.KUR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.masks);
        ASSERT_TRUE(toolkit::BuildDirectoryList(list, c.masks));
        std::vector<std::string> expected = {"Jednotky", "ADIR", "SUB", "DIR.KUR"};
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(Names(), expected);
        ExpectConsistent();
        toolkit::FreeFileList(list);
        EXPECT_EQ(platform::HeapMemAvail(), free_before);
    }
}

TEST_F(FileListTest, SubdirectoryStartsWithParentUnlessANameSortsBeforeIt) {
    fs::create_directories(tree / "SUB" / "INNER");
    fs::create_directories(tree / "ODD" / "!FIRST");
    Touch(tree / "SUB" / "X.KUR");
    Start();
    ASSERT_EQ(storage::ChangeDirectory("SUB"), 0);
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.*"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "INNER", "X.KUR"}));
    toolkit::FreeFileList(list);

    ASSERT_EQ(storage::ChangeDirectory("..\\ODD"), 0);
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.*"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jednotky", "!FIRST", ".."}));
    ExpectConsistent();
}

TEST_F(FileListTest, HostNamesAppearAsTheirAliasesWithTheirAttributes) {
    Touch(tree / ".hidden");
    Touch(tree / "A long name.kur");
    Touch(tree / "plain.kur");
    Start();
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.*"));
    ASSERT_EQ(list.count, 4);
    bool hidden_seen = false;
    for (const storage::DirEntry* e = list.first->next; e; e = e->next) {
        const std::string name(toolkit::EntryFileName(e).view());
        EXPECT_LE(name.size(), 12u) << name;
        if (e->attr & platform::kAttrHidden) hidden_seen = true;
        // Each listed name opens its own host file.
        const std::string host = platform::DosPathToHost(name.c_str());
        EXPECT_TRUE(fs::exists(host)) << name << " -> " << host;
    }
    EXPECT_TRUE(hidden_seen);
    EXPECT_NE(std::find(Names().begin(), Names().end(), "PLAIN.KUR"), Names().end());
}

TEST_F(FileListTest, HeapTooSmallForTheDrivesEntryFailsWithAnEmptyList) {
    Start();
    // Leave less than one entry's room once the (empty) root has been read.
    std::vector<void*> hog;
    while (platform::HeapMaxAvail() >= sizeof(storage::DirEntry))
        hog.push_back(platform::HeapAlloc(platform::HeapMaxAvail()));
    EXPECT_FALSE(toolkit::BuildDirectoryList(list, "*.*"));
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
    // Keys on the empty list change nothing and do not crash.
    for (input::KeyCode key :
         {input::kKeyUp, input::kKeyDown, kHome, kEnd, kPgUp, kPgDn, input::KeyCode('K')})
        EXPECT_FALSE(toolkit::MoveInList(list, key));
}

TEST_F(FileListTest, DriveListShowsEveryMountedLetterWithItsLabel) {
    fs::create_directories(tree / "volumename");
    fs::create_directories(tree / "data.01");
    // One floppy drive; G: leaves a gap at F:, which still gets a row so
    // that every row stands at the position of its letter.
    Start(1, {{'G', (tree / "volumename").string()}, {'H', (tree / "data.01").string()}});
    toolkit::BuildDriveList(list);
    const std::string missing(1, toolkit::FloppyMissingMark);
    EXPECT_EQ(Names(), (std::vector<std::string>{"disketa", missing, "", "HOME", "TREE", missing,
                                                 "VOLUMENA.ME", "DATA01"}));
    for (const storage::DirEntry* e = list.first; e; e = e->next)
        EXPECT_EQ(e->attr, toolkit::kDriveEntryAttr);
    ExpectConsistent();

    // The rows read "G: VOLUMENAME": the letter, and the label without its
    // dot, drawn as that text would be.
    display::FillBox(0, 0, 639, 479, 7, display::kDrawCopy);
    toolkit::DrawFileList(list, true);
    display::FillBox(0, 0, 200, 20, 15, display::kDrawCopy);
    display::DrawText(0, 2, 0, display::kDrawCopy, "G: VOLUMENAME");
    const int row6 = kY1 + 1 + 11 * 6;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < list.x2 - kX1 - 3; ++x)
            ASSERT_EQ(Pixel(kX1 + 3 + x, row6 + y), Pixel(x, y)) << x << "," << y;
}

// A root with 24 files: the drives entry and FILE00..FILE23, 25 entries.
class FileListMoves : public FileListTest {
  protected:
    void Fill(int files) {
        for (int i = 0; i < files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d.TXT", i < 12 ? 'F' : 'K', i);
            Touch(tree / name);
        }
        Start();
        ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.*"));
        ASSERT_EQ(list.count, files + 1);
    }
};

struct MoveCase {
    const char* name;
    int files;
    std::vector<input::KeyCode> keys;
    uint16_t selected, top;
    bool show_name;  // what the last key asks of the dialog
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class FileListKeys : public FileListMoves, public testing::WithParamInterface<MoveCase> {};

TEST_P(FileListKeys, MoveSelectionAndTop) {
    const MoveCase& c = GetParam();
    Fill(c.files);
    bool show = false;
    for (input::KeyCode key : c.keys) {
        show = toolkit::MoveInList(list, key);
        ExpectConsistent();
    }
    EXPECT_EQ(SelectedIndex(), c.selected);
    EXPECT_EQ(list.topIndex, c.top);
    EXPECT_EQ(show, c.show_name);
}

const input::KeyCode kDown = input::kKeyDown, kUp = input::kKeyUp;

INSTANTIATE_TEST_SUITE_P(
    Table, FileListKeys,
    testing::Values(
        MoveCase{"down_on_row_nine_scrolls_one_row",
                 24,
                 {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown},
                 10,
                 1,
                 true},
        MoveCase{"up_on_row_zero_scrolls_back",
                 24,
                 {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
                  kUp,   kUp,   kUp,   kUp,   kUp,   kUp,   kUp,   kUp,   kUp,   kUp},
                 0,
                 0,
                 true},
        MoveCase{"up_at_first_asks_nothing", 24, {kUp}, 0, 0, false},
        MoveCase{"down_at_last_asks_nothing", 24, {kEnd, kDown}, 24, 15, false},
        MoveCase{"end_shows_last_on_row_nine", 24, {kEnd}, 24, 15, true},
        MoveCase{"end_in_short_list_keeps_top_first", 5, {kEnd}, 5, 0, true},
        MoveCase{"home_after_end", 24, {kEnd, kHome}, 0, 0, true},
        MoveCase{"page_down_twice_stops_at_end", 24, {kDown, kPgDn, kPgDn}, 21, 20, true},
        MoveCase{"page_down_then_up", 24, {kDown, kDown, kPgDn, kPgUp}, 2, 0, true},
        MoveCase{"page_down_in_short_list_leaves_last_alone", 5, {kPgDn}, 5, 5, true},
        MoveCase{"typing_steps_through_initials", 24, {'k', 'K', 'K'}, 15, 6, true},
        MoveCase{"after_last_initial_back_to_first",
                 24,
                 {'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K', 'K'},
                 0,
                 0,
                 true},
        MoveCase{"initial_without_match_goes_to_first", 24, {kDown, kDown, 'Z'}, 0, 0, true},
        MoveCase{"space_does_not_jump", 24, {kDown, ' '}, 1, 0, false}),
    [](const testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST_F(FileListMoves, ScrollBarFollowsKeysAndPagesTheList) {
    Fill(24);
    toolkit::SetUpListScrollBar(list);
    EXPECT_EQ(list.scrollBar.positions, 3);
    toolkit::MoveInList(list, kEnd);
    toolkit::UpdateListScrollBar(list);
    EXPECT_EQ(list.scrollBar.position, 2);

    // The user moves the bar to the first page: the list pages up until its
    // top lies on it.
    list.scrollBar.position = 0;
    toolkit::FollowListScrollBar(list, true);
    EXPECT_EQ(list.topIndex, 0);
    EXPECT_EQ(SelectedIndex(), 4);
    list.scrollBar.position = 1;
    toolkit::FollowListScrollBar(list, true);
    EXPECT_EQ(list.topIndex, 10);
    ExpectConsistent();
}

TEST_F(FileListMoves, RowsShowTheSelectionBarAndBlankRowsBelowTheLast) {
    Fill(5);
    display::FillBox(0, 0, 639, 479, 9, display::kDrawCopy);
    toolkit::MoveInList(list, kDown);
    toolkit::DrawFileList(list, true);
    auto row_top = [](int r) { return kY1 + 1 + 11 * r; };
    EXPECT_EQ(Pixel(kX1 + 1, row_top(1)), 1);
    EXPECT_EQ(Pixel(list.x2 - 1, row_top(1) + 10), 1);
    EXPECT_EQ(Pixel(kX1 + 1, row_top(0)), 15);
    toolkit::DrawFileList(list, false);
    EXPECT_EQ(Pixel(kX1 + 1, row_top(1)), 23);
    // The frame and everything outside the rows is left alone.
    EXPECT_EQ(Pixel(kX1, kY1), 9);
    EXPECT_EQ(Pixel(list.x2, row_top(9)), 9);
    EXPECT_EQ(Pixel(kX1 + 1, row_top(9) + 11), 9);
    // Rows 6 to 9 hold no entry: white, no ink.
    for (int y = row_top(6); y < row_top(10); ++y)
        for (int x = kX1 + 1; x < list.x2; ++x) ASSERT_EQ(Pixel(x, y), 15) << x << "," << y;
    // The selected row's text is white on the bar, the others black.
    int white_on_bar = 0, black_on_row0 = 0;
    for (int y = row_top(1); y < row_top(2); ++y)
        for (int x = kX1 + 3; x < list.x2; ++x) white_on_bar += Pixel(x, y) == 15;
    for (int y = row_top(0); y < row_top(1); ++y)
        for (int x = kX1 + 3; x < list.x2; ++x) black_on_row0 += Pixel(x, y) == 0;
    EXPECT_GT(white_on_bar, 0);
    EXPECT_GT(black_on_row0, 0);
}

TEST_F(FileListMoves, ClickOnRowsSelectsThenActivates) {
    Fill(5);
    EXPECT_EQ(toolkit::SelectListRow(list, 8), toolkit::RowClick::None);
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(toolkit::SelectListRow(list, 3), toolkit::RowClick::Selected);
    EXPECT_EQ(SelectedIndex(), 3);
    // Again on the selected row: activation needs the left button down.
    EXPECT_EQ(toolkit::SelectListRow(list, 3), toolkit::RowClick::None);
    input::Mouse().left = true;
    EXPECT_EQ(toolkit::SelectListRow(list, 3), toolkit::RowClick::Activate);
    input::Mouse().left = false;
}

// 20,000 files: End, the pages and the bar stay right, and the bar keeps
// inside its track instead of running down the screen.
TEST_F(FileListTest, TwentyThousandFilesKeepEndAndTheScrollBarRight) {
    for (int i = 0; i < 20000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        std::ofstream(tree / name).flush();
    }
    Start();
    ASSERT_TRUE(toolkit::BuildDirectoryList(list, "*.*"));
    ASSERT_EQ(list.count, 20001);
    display::FillBox(0, 0, 639, 479, 9, display::kDrawCopy);
    toolkit::SetUpListScrollBar(list);
    EXPECT_LE(list.scrollBar.positions * list.scrollBar.step, toolkit::kListTrackLength);
    toolkit::MoveInList(list, kEnd);
    toolkit::UpdateListScrollBar(list);
    EXPECT_EQ(SelectedIndex(), 20000);
    EXPECT_EQ(list.topIndex, 19991);
    EXPECT_EQ(toolkit::EntryFileName(list.selected).view(), "F19999.DAT");
    EXPECT_EQ(list.scrollBar.position, list.scrollBar.positions - 1);
    ExpectConsistent();
    // Nothing of the bar lies below the list box.
    for (int y = list.y2 + 1; y < 480; ++y)
        for (int x = list.x2 + 2; x < list.x2 + 20; ++x) ASSERT_EQ(Pixel(x, y), 9) << x << "," << y;

    list.scrollBar.position = 40;
    toolkit::FollowListScrollBar(list, true);
    EXPECT_EQ(toolkit::ListScrollPosition(list, list.topIndex), 40);
    ExpectConsistent();
}

}  // namespace
