// The s key as a user presses it: the real executable, headless, the list
// of the theme's roles over the run's directory, a role chosen by key or
// by a double click, then drawn and saved with F2 under the role's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "support/Cursors.h"
#include "support/EditorScreen.h"
#include "support/Support.h"
#include "support/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using support::Bytes;

constexpr const char* kPark = "move 600 400\n";

// The list's window and its rows, as the dialog lays them out in the
// default font: row r of the box covers y 156 + 11r .. 166 + 11r.
constexpr int kWindowLeft = 120, kWindowTop = 130, kWindowRight = 519, kWindowBottom = 350;
int RowY(int row) { return 156 + 11 * row + 5; }

// The roles in the list's order that the tests name.
constexpr int kHelpRow = 2, kNotAllowedIndex = 14;

support::RunResult RunEditor(const std::string& script,
                             const std::vector<std::pair<std::string, Bytes>>& files = {}) {
    return support::RunEditorFiles(script, {"SHAPE.KUR"}, files);
}

struct Screen : support::EditorShot {
    // The file-name field at (486, 60) shows a name: its text is colour 2.
    int NameFieldInk() const {
        int ink = 0;
        for (int y = 58; y < 70; ++y) {
            for (int x = 486; x < 640; ++x) ink += At(x, y) == 2;
        }
        return ink;
    }
    bool ListOpen() const { return At(kWindowLeft + 10, kWindowTop + 4) == 1; }
};
Screen Shot(const support::RunResult& run, const std::string& name) {
    return {{support::ReadIndexedPng(run.Path(name))}};
}

std::string Keys(const char* key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += std::string("key ") + key + "\n";
    return keys;
}

// The drawing of SHAPE.KUR: one white cell, centred at (23, 23).
const Bytes kShape = {1, 1, 0, 0, 15};

TEST(EditorRolesTest, AMissingRoleStartsAnEmptyDrawingThatF2SavesUnderTheRolesName) {
    const auto run = RunEditor("key s\n" + Keys("Down", kNotAllowedIndex) + "key Enter\n" + kPark +
                                   "shot chosen.png\n"
                                   "click left 55 55\n"
                                   "key Right\n"
                                   "key F2\n" +
                                   kPark + "shot saved.png\n",
                               {{"SHAPE.KUR", kShape}});
    const Screen chosen = Shot(run, "chosen.png");
    EXPECT_FALSE(chosen.ListOpen());
    EXPECT_EQ(chosen.Cell(23, 23), 5) << "the loaded drawing is gone";
    EXPECT_EQ(chosen.At(0, 0), 10) << "the hot spot starts at (0, 0)";
    // The cell at (5, 5), the hot spot at (1, 0): 4 left of and 5 above it.
    EXPECT_EQ(support::ReadBytes(run.Path("NOTALLOW.KUR")), (Bytes{1, 1, 0xFC, 0xFB, 15}));
    EXPECT_EQ(support::ReadBytes(run.Path("SHAPE.KUR")), kShape);
    EXPECT_GT(chosen.NameFieldInk(), 0);
    EXPECT_EQ(Shot(run, "saved.png").Cell(5, 5), 15);
}

TEST(EditorRolesTest, ChoosingARoleIsOneChangeThatUndoTakesBack) {
    const auto run = RunEditor("key s\nkey Enter\n" + std::string(kPark) +
                                   "shot empty.png\n"
                                   "key Ctrl+z\n" +
                                   kPark + "shot undone.png\n",
                               {{"SHAPE.KUR", kShape}});
    EXPECT_EQ(Shot(run, "empty.png").Cell(23, 23), 5);
    EXPECT_EQ(Shot(run, "undone.png").Cell(23, 23), 15);
}

// An animated drawing is replaced whole: the empty drawing has one frame,
// and undo brings every frame back.
TEST(EditorRolesTest, ARoleReplacesEveryFrameAndUndoBringsThemBack) {
    const auto run = RunEditor("key Ins\nclick left 55 55\nkey s\nkey Enter\nkey PgUp\n" +
                                   std::string(kPark) + "shot empty.png\nkey Ctrl+z\n" + kPark +
                                   "shot undone.png\nkey PgUp\n" + kPark + "shot first.png\n",
                               {{"SHAPE.KUR", kShape}});
    const Screen empty = Shot(run, "empty.png");
    EXPECT_EQ(empty.Cell(5, 5), 5);
    EXPECT_EQ(empty.Cell(23, 23), 5) << "no frame of the animation is left";
    EXPECT_EQ(empty.At(490, 30), 0) << "one frame: no frame number";
    const Screen undone = Shot(run, "undone.png");
    EXPECT_EQ(undone.Cell(5, 5), 15);
    EXPECT_EQ(undone.Cell(23, 23), 15);
    const Screen first = Shot(run, "first.png");
    EXPECT_EQ(first.Cell(5, 5), 5);
    EXPECT_EQ(first.Cell(23, 23), 15);
}

TEST(EditorRolesTest, ADrawnRoleLoadsByEnterOrADoubleClickAndEscChangesNothing) {
    const support::TestCursor help = support::PatternCursor(3, 2, 1, 1);
    const Bytes help_file = support::KurBytes(help);
    struct Case {
        const char* what;
        std::string choose;
    };
    const Case cases[] = {
        {"Enter", Keys("Down", kHelpRow) + "key Enter\n"},
        {"double click", "click left 200 " + std::to_string(RowY(kHelpRow)) + "\nclick left 200 " +
                             std::to_string(RowY(kHelpRow)) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run =
            RunEditor("key s\n" + std::string(kPark) + "shot list.png\nkey Esc\n" + kPark +
                          "shot left.png\nkey s\n" + c.choose + kPark + "shot loaded.png\nkey F2\n",
                      {{"SHAPE.KUR", kShape}, {"HELP.KUR", help_file}});
        EXPECT_TRUE(Shot(run, "list.png").ListOpen());
        const Screen left = Shot(run, "left.png");
        EXPECT_FALSE(left.ListOpen());
        EXPECT_EQ(left.Cell(23, 23), 15) << "Esc kept the drawing";
        // Centred: a 3 x 2 cursor lies at (22, 23).
        const Screen loaded = Shot(run, "loaded.png");
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const uint8_t index = help.pixels[size_t(y * 3 + x)];
                EXPECT_EQ(loaded.Cell(22 + x, 23 + y), index ? index : 5) << x << "," << y;
            }
        }
        // F2 writes the role's file, not the one named on the command line.
        EXPECT_EQ(support::ReadBytes(run.Path("HELP.KUR")), help_file);
        EXPECT_EQ(support::ReadBytes(run.Path("SHAPE.KUR")), kShape);
    }
}

using support::DefaultPalette;

// The cursor as a file of another system, made by the formats library.
Bytes FileOf(formats::Format format, const support::TestCursor& cursor) {
    const formats::IndexedImage image{cursor.width, cursor.height, cursor.hot_x, cursor.hot_y,
                                      cursor.pixels};
    formats::Bytes bytes;
    std::string reason;
    EXPECT_TRUE(formats::Export(format, image, DefaultPalette(), &bytes, &reason)) << reason;
    return bytes;
}

// A role is drawn in any format F3 opens, any case, by its own name before
// an alias: Enter loads that file as F3 does and F2 saves the role's .KUR.
TEST(EditorRolesTest, ARoleDrawnInAnotherFormatLoadsAndF2SavesItsKur) {
    const support::TestCursor drawn = support::PatternCursor(3, 2, 1, 1);
    const Bytes other = support::KurBytes(support::PatternCursor(5, 4, 0, 0));
    struct Case {
        const char* what;
        int row;
        std::vector<std::pair<std::string, Bytes>> files;
        const char* saved;
    };
    const Case cases[] = {
        {"pointer.png", 3, {{"pointer.png", FileOf(formats::Format::Png, drawn)}}, "POINTER.KUR"},
        {"TEXT.CUR", 8, {{"TEXT.CUR", FileOf(formats::Format::Cur, drawn)}}, "TEXT.KUR"},
        {"own name before an alias",
         0,
         {{"LEFT_PTR.KUR", other}, {"default.png", FileOf(formats::Format::Png, drawn)}},
         "DEFAULT.KUR"},
        {"an alias alone",
         0,
         {{"left_ptr.cur", FileOf(formats::Format::Cur, drawn)}},
         "DEFAULT.KUR"},
        {"the role's .KUR first",
         2,
         {{"HELP.KUR", support::KurBytes(drawn)}, {"help.png", other}},
         "HELP.KUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto files = c.files;
        files.push_back({"SHAPE.KUR", kShape});
        const auto run = RunEditor(
            "key s\n" + Keys("Down", c.row) + "key Enter\n" + kPark + "shot loaded.png\nkey F2\n",
            files);
        const Screen loaded = Shot(run, "loaded.png");
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const uint8_t index = drawn.pixels[size_t(y * 3 + x)];
                EXPECT_EQ(loaded.Cell(22 + x, 23 + y), index ? index : 5) << x << "," << y;
            }
        }
        EXPECT_EQ(support::ReadBytes(run.Path(c.saved)), support::KurBytes(drawn));
        for (const auto& [name, bytes] : c.files) {
            if (name != c.saved) EXPECT_EQ(support::ReadBytes(run.Path(name)), bytes) << name;
        }
    }
}

// An animation of the role (WAIT.ANI, wait.ani) loads with every frame and
// F2 writes it back as the role's .ANI.
TEST(EditorRolesTest, AnAnimatedRoleLoadsEveryFrameAndF2KeepsItAnAni) {
    const Bytes ani =
        support::ReadBytes(ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani");
    formats::Cursor original;
    std::string reason;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, ani, DefaultPalette(), std::nullopt,
                                &original, &reason))
        << reason;
    for (const char* name : {"WAIT.ANI", "wait.ani"}) {
        SCOPED_TRACE(name);
        const auto run = RunEditor(
            "key s\n" + Keys("Down", 5) + "key Enter\n" + kPark + "shot loaded.png\nkey F2\n",
            {{"SHAPE.KUR", kShape}, {name, ani}});
        EXPECT_FALSE(fs::exists(run.Path("WAIT.KUR")));
        // The first frame centred in the grid, as F3 shows it.
        const Screen loaded = Shot(run, "loaded.png");
        const int left = (48 - original.width) / 2, top = (48 - original.height) / 2;
        for (int y = 0; y < original.height; ++y) {
            for (int x = 0; x < original.width; ++x) {
                const uint8_t index = original.frames[0].pixels[size_t(y * original.width + x)];
                ASSERT_EQ(loaded.Cell(left + x, top + y), index ? index : 5) << x << "," << y;
            }
        }
        formats::Cursor saved;
        ASSERT_TRUE(formats::Import(formats::Format::Ani, support::ReadBytes(run.Path(name)),
                                    DefaultPalette(), std::nullopt, &saved, &reason))
            << reason;
        ASSERT_EQ(saved.frames.size(), original.frames.size());
        for (size_t i = 0; i < saved.frames.size(); ++i) {
            EXPECT_EQ(saved.frames[i].pixels, original.frames[i].pixels) << i;
            EXPECT_EQ(saved.frames[i].delay_ms, original.frames[i].delay_ms) << i;
        }
    }
}

// Drawn roles (a file of the role's name) and missing ones (none, or a
// directory of that name), the selection moved down a row.
TEST(EditorRolesTest, TheListShowsEveryRolesNamesAndWhetherItIsDrawn) {
    const auto run = RunEditor(
        "key s\nkey Down\n" + std::string(kPark) + "shot list.png\nkey Esc\n",
        {{"SHAPE.KUR", kShape}, {"HELP.KUR", kShape}, {"WAIT.KUR", {}}, {"pointer.kur", kShape}});
    EXPECT_TRUE(support::MatchesGolden(
        "editor_role_list", support::Crop(support::ReadIndexedPng(run.Path("list.png")),
                                          kWindowLeft, kWindowTop, kWindowRight, kWindowBottom)));
}

}  // namespace
