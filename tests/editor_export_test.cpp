// The e key as a user presses it: the real executable, headless, a drawn
// shape exported through the file dialog, the file checked by icotool and
// libpng, and the default palette brought back from VGA.PAL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Dac.h"
#include "support/Cursors.h"
#include "support/Support.h"
#include "support/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using support::Bytes;

// Runs the built editor as a child process, fed by a script of keys and clicks, and judges it by
// the files and screenshots left in its run directory. RunEditor lays out that directory and
// starts the program, and BoxOpen tells from a screenshot whether a box covers the grid. Most
// scripts begin with the same drawing, so one set of cells and hot spot explains the expected
// bytes in the icon, PNG and saved-file checks. Steps run in script order, so a shot shows the
// screen as the lines before it left it.
constexpr int kWidth = 640;

support::RunResult RunEditor(const std::string& script, const std::vector<std::string>& parameters,
                             const std::vector<std::pair<std::string, Bytes>>& files = {}) {
    return support::RunEditorFiles(script, parameters, files);
}

// A message box or dialog over the grid: its blue title bar.
bool BoxOpen(const std::string& shot) {
    const host::Picture image = support::ReadIndexedPng(shot);
    int blue = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) blue += image.indices[size_t(y * kWidth + x)] == 1;
    }
    return blue > 200;
}

// Two white cells at (5, 5) and (7, 6), the hot spot at (2, 1): the
// cursor is 3 x 2 with its hot spot 3 left of and 4 above its pixels.
constexpr const char* kDrawing =
    "key Enter\n"  // the start-up message: SHAPE.KUR does not exist
    "click left 55 55\n"
    "click left 75 65\n"
    "key Right\nkey Right\nkey Down\n";

TEST(EditorExportTest, ECursorIsTheSavedShapeWithItsHotSpotAsIcotoolReadsIt) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const auto run = RunEditor(std::string(kDrawing) +
                                   "key e\n"
                                   "shot dialog.png\n"
                                   "type A.CUR\nkey Enter\n"
                                   "key F2\n",
                               {"SHAPE.KUR"});
    EXPECT_TRUE(BoxOpen(run.Path("dialog.png")));
    // Padded to put the hot spot inside (3 columns on the left, 4 rows on
    // top), 6 x 6, centred on the 24 x 24 canvas: 9 more each way; then the
    // canvas at 2x and 3x.
    EXPECT_EQ(support::RunCommand({"icotool", "-l", run.Path("A.CUR")}, run.dir).out,
              "--cursor --index=1 --width=24 --height=24 --bit-depth=32 --palette-size=0 "
              "--hotspot-x=9 --hotspot-y=9\n"
              "--cursor --index=2 --width=48 --height=48 --bit-depth=32 --palette-size=0 "
              "--hotspot-x=18 --hotspot-y=18\n"
              "--cursor --index=3 --width=72 --height=72 --bit-depth=32 --palette-size=0 "
              "--hotspot-x=27 --hotspot-y=27\n");
    ASSERT_EQ(
        std::system(("icotool -x -i 1 -o " + run.Path("x.png") + " " + run.Path("A.CUR")).c_str()),
        0);
    const support::PngContents pixels = support::ReadRgbaPng(run.Path("x.png"));
    ASSERT_EQ(pixels.rgba.size(), 24u * 24 * 4);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool white = (x == 12 && y == 13) || (x == 14 && y == 14);
            EXPECT_EQ(pixels.rgba[size_t(y * 24 + x) * 4 + 3], white ? 255 : 0) << x << "," << y;
            if (white) {
                EXPECT_EQ(pixels.rgba[size_t(y * 24 + x) * 4], 255);
            }
        }
    }
    // Read back, it is the file F2 saved.
    const auto back = support::RunExecutable(
        {"--convert", "A.CUR", "BACK.KUR"}, {},
        [&](const std::string& dir) { fs::copy_file(run.Path("A.CUR"), dir + "/A.CUR"); });
    ASSERT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(support::ReadBytes(back.Path("BACK.KUR")), support::ReadBytes(run.Path("SHAPE.KUR")));
    EXPECT_EQ(support::ReadBytes(back.Path("BACK.KUR")),
              (Bytes{3, 2, 0xFD, 0xFC, 15, 0, 0, 0, 0, 15}));
}

TEST(EditorExportTest, ALoadedPaletteGivesThePngItsColours) {
    Bytes red(768, 0);
    // Three bytes an entry, so index 15 starts at byte 45. The components have six bits, and 63,
    // the largest, must come out as 255 in the PNG.
    red[3 * 15] = 63;  // index 15 pure red, everything else black
    const auto run = RunEditor(std::string(kDrawing) +
                                   "key a\nkey Tab\ntype RED.PAL\nkey Enter\n"
                                   "key e\ntype A.PNG\nkey Enter\n",
                               {"SHAPE.KUR"}, {{"RED.PAL", red}});
    const support::PngContents png = support::ReadRgbaPng(run.Path("A.PNG"));
    ASSERT_EQ(png.width, 6);
    ASSERT_EQ(png.height, 6);
    // The first drawn cell is at (3, 4) after padding: byte (4 * 6 + 3) * 4 = 108, four bytes
    // long.
    EXPECT_EQ(Bytes(png.rgba.begin() + (4 * 6 + 3) * 4, png.rgba.begin() + (4 * 6 + 4) * 4),
              (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(png.text.at("x_hot"), "0");
    EXPECT_EQ(png.text.at("y_hot"), "0");
}

TEST(EditorExportTest, AnEmptyGridAnUnknownExtensionAndAWriteErrorAreToldAndWriteNothing) {
    const Bytes old = {1, 2, 3};
    struct Case {
        const char* what;
        std::string script;
        const char* target;
    };
    // In the cancelled case message.png is taken after Esc, when no box may be open; in the others
    // it catches the message before Enter closes it.
    const Case cases[] = {
        {"empty grid", "key Enter\nkey e\nshot message.png\nkey Enter\nshot after.png\n",
         "SHAPE.CUR"},
        {"unknown extension",
         std::string(kDrawing) + "key e\ntype A.BMP\nkey Enter\nshot message.png\nkey Enter\n"
                                 "move 520 350\nshot after.png\n",
         "A.BMP"},
        {"a directory in the way",
         std::string(kDrawing) + "key e\ntype DIR.CUR\nkey Enter\nshot message.png\nkey Enter\n"
                                 "move 520 350\nshot after.png\n",
         "DIR.CUR"},
        {"cancelled",
         std::string(kDrawing) + "key e\nkey Esc\nmove 520 350\nshot message.png\n"
                                 "shot after.png\n",
         "SHAPE.CUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DIR.CUR is a directory in every run, though only one case exports to it; there it must
        // still be a directory afterwards.
        const auto run = RunEditor(c.script, {"SHAPE.KUR"}, {{"DIR.CUR", {}}});
        EXPECT_EQ(BoxOpen(run.Path("message.png")), std::string(c.what) != "cancelled");
        EXPECT_FALSE(BoxOpen(run.Path("after.png")));
        if (std::string(c.target) == "DIR.CUR") {
            EXPECT_TRUE(fs::is_directory(run.Path("DIR.CUR")));
        } else {
            EXPECT_FALSE(fs::exists(run.Path(c.target)));
        }
        // Looks for "$$" anywhere in a name, so temporary files such as ZUVRSAVE.$$$ are caught
        // whatever the case under test.
        for (const auto& entry : fs::directory_iterator(run.dir)) {
            EXPECT_EQ(entry.path().filename().string().find("$$"), std::string::npos)
                << "a temporary file was left";
        }
    }
}

// The export dialog's shadow box: the square at (222, 336) below the path
// box, its tick drawn in colour 0 from (224, 340) on.
constexpr const char* kShadowClick = "click left 227 341\n";
constexpr const char* kPark = "move 600 400\n";
bool ShadowTicked(const std::string& shot) {
    return support::ReadIndexedPng(shot).indices[size_t(340 * kWidth + 224)] == 0;
}

std::string Settings(const support::RunResult& run) {
    const Bytes bytes = support::ReadBytes(run.Path("zuvrol/ZUVROL.CFG"));
    return std::string(bytes.begin(), bytes.end());
}

support::RunResult RunAgain(const support::RunResult& earlier, const std::string& script) {
    support::WriteBytes(earlier.Path("script.txt"), Bytes(script.begin(), script.end()));
    support::RunResult run = support::RunExecutableAgain(
        earlier, {"--headless", "--script", "script.txt", "--", "SHAPE.KUR"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run;
}

TEST(EditorExportTest, TheShadowBoxLooksAsTheDialogsBoxesDo) {
    const auto run = RunEditor(
        std::string(kDrawing) + "key e\n" + kShadowClick + kPark + "shot dialog.png\nkey Esc\n",
        {"SHAPE.KUR"});
    EXPECT_TRUE(support::MatchesGolden(
        "editor_export_dialog",
        support::Crop(support::ReadIndexedPng(run.Path("dialog.png")), 219, 171, 399, 349)));
}

// What an exported image's alpha holds: the opaque drawn pixels, and the
// pixels neither transparent nor opaque that only a shadow gives.
struct AlphaCount {
    int opaque = 0, partial = 0;
};
AlphaCount CountAlpha(const std::string& png) {
    const support::PngContents pixels = support::ReadRgbaPng(png);
    AlphaCount count;
    for (size_t i = 3; i < pixels.rgba.size(); i += 4) {
        count.opaque += pixels.rgba[i] == 255;
        count.partial += pixels.rgba[i] > 0 && pixels.rgba[i] < 255;
    }
    return count;
}

// Ticked and exported, the shadow is in the file and the choice in the
// settings; the next run offers it ticked, and a .CUR gets it too. Unticked
// the export is without it; a cancelled dialog keeps no change.
TEST(EditorExportTest, TheShadowIsExportedAndItsChoiceKeptForTheNextRun) {
    const auto first =
        RunEditor(std::string(kDrawing) + "key F2\nkey e\n" + kPark + "shot offered.png\n" +
                      kShadowClick + kPark + "shot ticked.png\ntype A.PNG\nkey Enter\n",
                  {"SHAPE.KUR"});
    EXPECT_FALSE(ShadowTicked(first.Path("offered.png")));
    EXPECT_TRUE(ShadowTicked(first.Path("ticked.png")));
    EXPECT_NE(Settings(first).find("\r\n[export]\r\nstin=1\r\n"), std::string::npos)
        << Settings(first);
    const AlphaCount shadowed = CountAlpha(first.Path("A.PNG"));
    EXPECT_EQ(shadowed.opaque, 2) << "the two drawn cells";
    EXPECT_GT(shadowed.partial, 0);

    const auto second = RunAgain(first, std::string("key e\n") + kPark + "shot offered.png\n" +
                                            "type B.CUR\nkey Enter\n"
                                            "key e\n" +
                                            kShadowClick + "type C.PNG\nkey Enter\n");
    EXPECT_TRUE(ShadowTicked(second.Path("offered.png")));
    EXPECT_NE(Settings(second).find("stin=0"), std::string::npos) << Settings(second);
    if (support::HaveCommand("icotool")) {
        ASSERT_EQ(
            std::system(("icotool -x -i 1 -o " + second.Path("b.png") + " " + second.Path("B.CUR"))
                            .c_str()),
            0);
        EXPECT_GT(CountAlpha(second.Path("b.png")).partial, 0);
    }
    const AlphaCount plain = CountAlpha(second.Path("C.PNG"));
    EXPECT_EQ(plain.opaque, 2);
    EXPECT_EQ(plain.partial, 0);

    const auto third =
        RunAgain(second, std::string("key e\n") + kPark + "shot offered.png\n" + kShadowClick +
                             "key Esc\nkey e\n" + kPark + "shot again.png\nkey Esc\n");
    EXPECT_FALSE(ShadowTicked(third.Path("offered.png")));
    EXPECT_FALSE(ShadowTicked(third.Path("again.png")));
    EXPECT_NE(Settings(third).find("stin=0"), std::string::npos) << Settings(third);
}

TEST(EditorExportTest, VgaPalBringsTheDefaultColoursBack) {
    const Bytes vga = support::ReadBytes(ZUVROL_BUILD_DATA_DIR "/VGA.PAL");
    ASSERT_EQ(vga, Bytes(platform::VgaDefaultPalette(), platform::VgaDefaultPalette() + 768));
    const auto run = RunEditor(
        "key Enter\nshot dark.png\nkey a\nkey Tab\ntype VGA.PAL\nkey Enter\nshot back.png\n",
        {"SHAPE.KUR", "ZERO.PAL"}, {{"ZERO.PAL", Bytes(768, 0)}, {"VGA.PAL", vga}});
    EXPECT_EQ(support::ReadIndexedPng(run.Path("dark.png")).palette, Bytes(768, 0));
    const host::Picture back = support::ReadIndexedPng(run.Path("back.png"));
    ASSERT_EQ(back.palette.size(), 768u);
    for (size_t i = 0; i < 768; ++i) {
        ASSERT_EQ(back.palette[i], uint8_t((vga[i] << 2) | (vga[i] >> 4))) << "value " << i;
    }
}

}  // namespace
