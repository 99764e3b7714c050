// The whole editor as a user runs it: the real executable, headless, driven
// by scripts, checked on the files it writes and on its screenshots. Each
// run starts in a fresh directory that is also its home and configuration
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/EditorScreen.h"
#include "support/Support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 640;
constexpr const char* kPark = "move 520 350\n";

void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
Bytes Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the editor headless with the script and the program's parameters;
// prepare gets the run's directory first.
support::RunResult RunEditor(const std::string& script,
                             const std::vector<std::string>& parameters = {},
                             const std::function<void(const std::string&)>& prepare = {}) {
    return support::RunEditorScript(script, {"--screenshot", "out.png"}, parameters, prepare);
}

using Screen = support::EditorShot;
Screen Shot(const support::RunResult& run, const std::string& name) {
    return {support::ReadIndexedPng(run.Path(name))};
}

TEST(EditorProgramTest, ADrawnShapeIsSavedTrimmedAndTriedOutAsThePointer) {
    const auto run = RunEditor(
        "key Enter\n"  // the start-up message: SHAPE.KUR does not exist yet
        "click left 55 55\n"
        "click left 75 65\n"
        "key Right\nkey Right\nkey Down\n"  // hot spot (2, 1)
        "key t\n"
        "shot unsaved.png\n"
        "key Enter\n"
        "key F2\n"
        "key t\n"
        "move 300 300\n"
        "shot testing.png\n"
        "click left\n" +
            std::string(kPark) + "shot after.png\n",
        {"SHAPE.KUR"});
    // 3 x 2 from (5, 5); the hot spot 3 left of and 4 above the image.
    EXPECT_EQ(Get(run.Path("SHAPE.KUR")), (Bytes{3, 2, 0xFD, 0xFC, 15, 0, 0, 0, 0, 15}));
    EXPECT_TRUE(Shot(run, "unsaved.png").BoxOpen()) << "no message for the unsaved cursor";
    // While testing, the saved cursor is the pointer: its pixels lie 3 right
    // of and 4 below the position, and the hint stands in the bottom-left.
    const Screen testing = Shot(run, "testing.png");
    EXPECT_EQ(testing.At(303, 304), 15);
    EXPECT_EQ(testing.At(305, 305), 15);
    EXPECT_EQ(testing.At(304, 304), 5);  // transparent: the empty cell shows through
    EXPECT_EQ(testing.At(20, 470), 14);
    // Afterwards the standard pointer, the drawing unchanged.
    const Screen after = Shot(run, "after.png");
    EXPECT_EQ(after.At(303, 304), 5);
    EXPECT_EQ(after.Cell(5, 5), 15);
    EXPECT_EQ(after.Cell(7, 6), 15);
    EXPECT_NE(after.At(20, 470), 14);
}

TEST(EditorProgramTest, WithoutAFileTheDialogComesBeforeTheGridAndThePanelIsDrawn) {
    const auto run = RunEditor("shot dialog.png\nkey Esc\nmove 300 400\nshot started.png\n");
    const Screen dialog = Shot(run, "dialog.png");
    EXPECT_TRUE(dialog.BoxOpen());
    EXPECT_EQ(dialog.At(20, 5), 5) << "the grid lines are drawn before the file is chosen";
    const Screen started = Shot(run, "started.png");
    EXPECT_FALSE(started.BoxOpen());
    EXPECT_EQ(started.At(20, 5), 6);
    EXPECT_EQ(started.Preview(0, 0), 0);
    // The help panel, the empty file-name field and the name box.
    host::Picture panel;
    panel.width = 158;
    panel.height = 480;
    panel.palette = started.image.palette;
    for (int y = 0; y < 480; ++y) {
        for (int x = 482; x < kWidth; ++x) panel.indices.push_back(started.At(x, y));
    }
    EXPECT_TRUE(support::MatchesGolden("editor_help_panel", panel));
}

TEST(EditorProgramTest, AnOddSizedCursorLoadsCentredIntoGridAndPreview) {
    // 5 x 3 with the hot spot on its middle pixel: centred at (21, 22).
    Bytes file = {5, 3, 2, 1};
    for (int i = 0; i < 15; ++i) file.push_back(uint8_t(i % 3 == 0 ? 0 : 40 + i));
    // Then a cell drawn over it and F3: the file comes back; Enter offers
    // the file dialog and leaves the drawing alone.
    const auto run =
        RunEditor(std::string(kPark) +
                      "shot loaded.png\nclick left 5 5\nkey F3\nkey Enter\n"
                      "shot chooser.png\nkey Esc\n" +
                      kPark,
                  {"ODD.KUR"}, [&](const std::string& dir) { Put(dir + "/ODD.KUR", file); });
    EXPECT_TRUE(Shot(run, "chooser.png").BoxOpen());
    EXPECT_EQ(Shot(run, "out.png").image.indices, Shot(run, "loaded.png").image.indices);
    const Screen screen = Shot(run, "loaded.png");
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 48; ++c) {
            const bool inside = c >= 21 && c < 26 && r >= 22 && r < 25;
            const uint8_t stored = inside ? file[size_t(4 + (r - 22) * 5 + c - 21)] : 0;
            ASSERT_EQ(screen.Cell(c, r), stored != 0 ? stored : 5) << c << "," << r;
            ASSERT_EQ(screen.Preview(c, r), stored) << c << "," << r;
        }
    }
    EXPECT_EQ(screen.At(235, 230), 10);  // the marker on cell (23, 23)
}

// The second click of a double click on a file row closes the dialog while
// the button is down, over the grid: the load must be all it does.
TEST(EditorProgramTest, ADoubleClickOnAFileLoadsItAndPaintsNothingUnderThePointer) {
    const Bytes one = {1, 1, 0, 0, 15};
    // The start-up dialog lists the drives entry, the configuration
    // directory, then A.KUR on row 2 (y 207..217).
    const auto run =
        RunEditor("click left 260 212\nclick left 260 212\n" + std::string(kPark) + "key F2\n", {},
                  [&](const std::string& dir) { Put(dir + "/A.KUR", one); });
    const Screen screen = Shot(run, "out.png");
    EXPECT_FALSE(screen.BoxOpen());
    EXPECT_EQ(screen.Cell(23, 23), 15);
    EXPECT_EQ(screen.Cell(26, 21), 5) << "the press under the pointer painted a cell";
    EXPECT_EQ(Get(run.Path("A.KUR")), one);
}

TEST(EditorProgramTest, BadFilesAreReportedAndTheEditorGoesOn) {
    struct Case {
        const char* name;
        Bytes file;
        int messages;
        int hot_x, hot_y;  // where the marker ends
    };
    const Case cases[] = {
        {"invalid size", {49, 1, 0, 0, 7}, 1, 0, 0},
        {"hot spot outside, then data short", {2, 2, 100, 0, 7, 7, 7}, 2, 23, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script;
        for (int i = 0; i < c.messages; ++i) {
            script += "shot message" + std::to_string(i) + ".png\nkey Enter\n";
        }
        const auto run = RunEditor(script + kPark + "shot end.png\n", {"BAD.KUR"},
                                   [&](const std::string& dir) { Put(dir + "/BAD.KUR", c.file); });
        for (int i = 0; i < c.messages; ++i) {
            EXPECT_TRUE(Shot(run, "message" + std::to_string(i) + ".png").BoxOpen());
        }
        const Screen end = Shot(run, "end.png");
        EXPECT_FALSE(end.BoxOpen());
        EXPECT_EQ(end.At(10 * c.hot_x + 5, 10 * c.hot_y), 10);
    }
}

TEST(EditorProgramTest, CommandLineNamesThatCannotBeLoadedAreReported) {
    const std::string names[] = {"NOSUCH.KUR", "SUB", std::string(300, 'X')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 12));
        const auto run =
            RunEditor("shot message.png\nkey Enter\n" + std::string(kPark) + "shot end.png\n",
                      {name}, [](const std::string& dir) { fs::create_directory(dir + "/SUB"); });
        EXPECT_TRUE(Shot(run, "message.png").BoxOpen());
        EXPECT_FALSE(Shot(run, "end.png").BoxOpen());
    }
}

TEST(EditorProgramTest, APaletteOfZerosBlackensEverythingAndAProperOneRestoresIt) {
    Bytes proper(768);
    for (size_t i = 0; i < proper.size(); ++i) proper[i] = uint8_t((i * 7) % 64);
    const auto run = RunEditor(
        "key Enter\n"  // X.KUR does not exist
        "shot black.png\n"
        "key a\n"
        "shot dialog.png\n"
        "key Tab\ntype PROPER.PAL\nkey Enter\n" +
            std::string(kPark) + "shot proper.png\n",
        {"X.KUR", "ZERO.PAL"}, [&](const std::string& dir) {
            Put(dir + "/ZERO.PAL", Bytes(768, 0));
            Put(dir + "/PROPER.PAL", proper);
        });
    EXPECT_EQ(Shot(run, "black.png").image.palette, Bytes(768, 0));
    const Screen dialog = Shot(run, "dialog.png");
    EXPECT_TRUE(dialog.BoxOpen());
    EXPECT_EQ(dialog.image.palette, Bytes(768, 0)) << "the dialog is drawn in the loaded colours";
    Bytes shown(768);
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = uint8_t(proper[i] << 2 | proper[i] >> 4);
    EXPECT_EQ(Shot(run, "proper.png").image.palette, shown);
}

TEST(EditorProgramTest, MouseSettingsSavedAreInForceAtTheNextStart) {
    // First run: the horizontal ratio from 9 to 20, the buttons exchanged,
    // saved from the dialog.
    std::string first = "key Esc\nkey m\n";
    for (int i = 0; i < 11; ++i) first += "key Right\n";
    first += "click left 238 282\nclick left 240 329\nkey Esc\n";
    const auto saved = RunEditor(first);
    const Bytes config = Get(saved.Path("zuvrol/ZUVROL.CFG"));
    const std::string text(config.begin(), config.end());
    EXPECT_NE(text.find("[mys]\r\nx-citlivost=20\r\ny-citlivost=9\r\nkorekce pohybu=0\r\n"
                        "zamena tlacitek=1\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[VESA]"), std::string::npos) << text;

    // Second run with that file: 100 mickeys move the pointer 100 x 8 / 20
    // = 40 pixels (at the old ratio 9 it would be 88), and the right button
    // paints while the left one erases.
    const auto again =
        RunEditor("key Esc\nmove 100 100\nmotion 100 0\nclick right\nclick left 205 105\n" +
                      std::string(kPark) + "shot end.png\n",
                  {}, [&](const std::string& dir) {
                      fs::create_directories(dir + "/zuvrol");
                      Put(dir + "/zuvrol/ZUVROL.CFG", config);
                  });
    const Screen end = Shot(again, "end.png");
    EXPECT_EQ(end.Cell(14, 10), 15);
    EXPECT_EQ(end.Cell(18, 10), 5);
    EXPECT_EQ(end.Cell(20, 10), 5);
}

}  // namespace

// Esc asks before changes since the last save or load are lost: save and
// end, end without saving, or back to the drawing. What counts is the
// undo history, so a change undone back to the saved drawing is none.
struct EndCase {
    const char* name;
    const char* script;  // after the start-up message of the new file
    bool asked;          // the question stands on asked.png (the program ends before
                         // a shot after an Esc that does not ask)
    bool saved;          // SHAPE.KUR was written
    bool ended;          // the final screen is the text screen
};
const EndCase kEndCases[] = {
    {"nothing_drawn_ends_at_once", "key Esc\n", false, false, true},
    {"back_to_the_drawing", "click left 55 55\nkey Esc\nshot asked.png\nkey Esc\n", true, false,
     false},
    {"back_by_its_button", "click left 55 55\nkey Esc\nshot asked.png\nclick left 402 248\n", true,
     false, false},
    {"end_without_saving", "click left 55 55\nkey Esc\nshot asked.png\nkey n\n", true, false, true},
    {"save_and_end", "click left 55 55\nkey Esc\nshot asked.png\nkey Enter\n", true, true, true},
    {"saved_drawing_ends_at_once", "click left 55 55\nkey F2\nkey Esc\n", false, true, true},
    {"undone_to_the_saved_drawing_ends_at_once",
     "click left 55 55\nkey F2\nclick left 65 65\nkey Ctrl+Z\nkey Esc\n", false, true, true},
    {"a_hot_spot_move_after_the_save_asks",
     "click left 55 55\nkey F2\nkey Right\nkey Esc\nshot asked.png\nkey n\n", true, true, true},
};

class EndTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndTest, EscAsksOnlyWithUnsavedChanges) {
    const EndCase& c = GetParam();
    const auto run = RunEditor(std::string("key Enter\n") + c.script, {"SHAPE.KUR"});
    EXPECT_EQ(fs::exists(run.Path("asked.png")) && Shot(run, "asked.png").BoxOpen(), c.asked);
    EXPECT_EQ(fs::exists(run.Path("SHAPE.KUR")), c.saved);
    // The text screen the exit leaves is 400 rows high.
    EXPECT_EQ(Shot(run, "out.png").image.height == 400, c.ended);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });
