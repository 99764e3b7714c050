// The editor's commands around the grid, in-process and driven by scripts
// where a dialog opens: palette files into the colour table, the pen and
// background colours, the command line, and the live test of the saved
// cursor as the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "editor/Commands.h"
#include "editor/CursorFiles.h"
#include "editor/Editor.h"
#include "editor/Grid.h"
#include "editor/Palette.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Dac.h"
#include "platform/Dos.h"
#include "platform/VideoMemory.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 640;

Bytes Dac() { return {platform::DacTable(), platform::DacTable() + 768}; }
Bytes DefaultDac() { return {platform::VgaDefaultPalette(), platform::VgaDefaultPalette() + 768}; }
using support::Screen;

// A palette file of size bytes whose first 768 are 0..63 in a pattern.
Bytes PaletteBytes(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 5 + i / 768) % 64);
    return bytes;
}

class CommandsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartToolkitInNewDirectory("commands", &dir_));
        editor::EditorInit();
        display::FillBoxRaw(0, 0, 479, 479, editor::BackgroundColour());
        editor::DrawCells();
        editor::DrawGridLines();
        support::ShowPointerAt(520, 400);
    }
    void TearDown() override {
        support::StopScript();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void Put(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Runs a command under a script that must be used up by it.
    static void Run(void (*command)(), const std::string& script) {
        support::DriveScript(script);
        command();
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        support::StopScript();
    }
    // The screen without the pointer, which is shown afterwards in any case.
    static std::vector<uint8_t> Bare() {
        input::HidePointer();
        std::vector<uint8_t> screen = support::Screen();
        input::ShowPointer();
        return screen;
    }
    std::string dir_;
};

TEST_F(CommandsTest, PaletteFilesOf768BytesAndMoreGoToTheColourTable) {
    struct Case {
        const char* name;
        Bytes file;  // empty with exists false: no such file
        bool exists;
        bool loaded;
    };
    const Case cases[] = {
        {"no file", {}, false, false},
        {"0 bytes", {}, true, false},
        {"767 bytes", PaletteBytes(767), true, false},
        {"768 bytes", PaletteBytes(768), true, true},
        {"1,000 bytes", PaletteBytes(1000), true, true},
        {"1 MB", PaletteBytes(1u << 20), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DacLoadDefault();
        fs::remove(dir_ + "/P.PAL");
        if (c.exists) Put("P.PAL", c.file);
        const std::vector<uint8_t> screen = Bare();
        support::DriveScript("");  // no dialog, no message: nothing may wait for input
        editor::LoadPalette("P.PAL");
        support::StopScript();
        const Bytes want = c.loaded ? PaletteBytes(768) : DefaultDac();
        EXPECT_TRUE(Dac() == want);
        EXPECT_TRUE(Bare() == screen);
    }
    platform::DacLoadDefault();
    fs::create_directory(dir_ + "/DIR.PAL");
    editor::LoadPalette("DIR.PAL");
    EXPECT_TRUE(Dac() == DefaultDac());
}

TEST_F(CommandsTest, ThePaletteKeyAsksForAFileAndCancellingChangesNothing) {
    Put("ZERO.PAL", Bytes(768, 0));
    const std::vector<uint8_t> screen = Bare();
    Run([] { editor::LoadPalette(""); }, "key Esc\n");
    EXPECT_TRUE(Dac() == DefaultDac());
    EXPECT_TRUE(Bare() == screen);
    Run([] { editor::LoadPalette(""); }, "key Tab\ntype ZERO.PAL\nkey Enter\n");
    EXPECT_TRUE(Dac() == Bytes(768, 0));
    EXPECT_TRUE(Bare() == screen);
}

TEST_F(CommandsTest, ThePenColourChangesNoPixel) {
    const std::vector<uint8_t> screen = Bare();
    Run(editor::ChoosePenColour, "key Right\nkey Right\nkey Enter\n");
    EXPECT_EQ(editor::PenColour(), 17);
    Run(editor::ChoosePenColour, "key Right\nkey Esc\n");
    EXPECT_EQ(editor::PenColour(), 17);
    EXPECT_TRUE(Bare() == screen);
}

TEST_F(CommandsTest, TheBackgroundColourRepaintsTheGridEvenWhenCancelled) {
    struct Case {
        const char* script;
        uint8_t background;
    };
    const Case cases[] = {{"key Right\nkey Enter\n", 6}, {"key Right\nkey Esc\n", 6}};
    editor::BackgroundColour() = 5;
    editor::CursorGrid()[2 * 48 + 3] = 12;  // a drawn cell the preview has never shown
    editor::HotSpot() = {4, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Scribble over the grid: the command must repaint all of it.
        input::HidePointer();
        display::FillBoxRaw(0, 0, 479, 479, 99);
        input::ShowPointer();
        Run(editor::ChooseBackgroundColour, c.script);
        EXPECT_EQ(editor::BackgroundColour(), c.background);
        input::HidePointer();
        const uint8_t* vram = platform::Vram();
        EXPECT_EQ(vram[25 * kWidth + 35], 12);          // the drawn cell
        EXPECT_EQ(vram[5 * kWidth + 5], c.background);  // an empty cell
        EXPECT_EQ(vram[10 * kWidth + 5], 6);            // a grid line
        EXPECT_EQ(vram[45 * kWidth + 40], 10);          // the hot-spot marker
        EXPECT_EQ(vram[5 * kWidth + 480], 6);           // the last grid line
        EXPECT_EQ(vram[2 * kWidth + 592 + 3], 12);      // preview, drawn cell
        EXPECT_EQ(vram[0 * kWidth + 592], 0);           // preview, empty cell
        input::ShowPointer();
    }
}

TEST_F(CommandsTest, TheCommandLineGivesTheCursorAndWithExactlyTwoThePalette) {
    Put("P.PAL", PaletteBytes(768));
    struct Case {
        std::vector<std::string> parameters;
        const char* cursor;
        bool palette;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"A.KUR"}, "A.KUR", false},
        {{"A.KUR", "P.PAL"}, "A.KUR", true},
        {{"A.KUR", "P.PAL", "X"}, "A.KUR", false},
        {{"A.KUR", "NOSUCH.PAL"}, "A.KUR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.size());
        platform::DacLoadDefault();
        editor::CursorFileName().Assign("OLD.KUR");
        platform::DosSetParameters(c.parameters);
        editor::ReadCommandLine();
        EXPECT_EQ(editor::CursorFileName(), c.cursor);
        EXPECT_TRUE(Dac() == (c.palette ? PaletteBytes(768) : DefaultDac()));
    }
    platform::DosSetParameters({std::string(300, 'N')});
    editor::ReadCommandLine();
    EXPECT_EQ(editor::CursorFileName().view(), std::string(255, 'N'));
}

TEST_F(CommandsTest, TheTestWithoutANameDoesNothingAndAnUnsavedCursorIsReported) {
    const std::vector<uint8_t> screen = Bare();
    Run(editor::TestCursor, "");
    EXPECT_TRUE(Bare() == screen);

    editor::CursorFileName().Assign("NEW.KUR");
    editor::CursorGrid()[0] = 9;  // drawn, not saved
    Run(editor::TestCursor, "shot message.png\nkey Enter\n");
    EXPECT_EQ(editor::TestShape().image, nullptr);
    EXPECT_TRUE(Bare() == screen);
}

TEST_F(CommandsTest, TheTestMakesTheStoredCursorThePointerUntilAClick) {
    // A 3 x 2 cursor in colour 12 with its hot spot at (1, 1); the drawing
    // on the screen is something else, and the test uses the file.
    Put("T.KUR", {3, 2, 1, 1, 12, 12, 12, 12, 12, 12});
    editor::CursorFileName().Assign("T.KUR");
    editor::CursorGrid()[0] = 9;
    const std::vector<uint8_t> screen = Bare();
    Run(editor::TestCursor, "move 300 200\nshot testing.png\nmove 20 20\nclick left\n");
    const host::Picture shot = support::ReadIndexedPng("testing.png");
    auto at = [&](int x, int y) { return shot.indices[size_t(y * kWidth + x)]; };
    // The tested pointer: its top-left pixel is one left and one above the
    // position, and it is three by two.
    for (int y = 199; y <= 200; ++y) {
        for (int x = 299; x <= 301; ++x) EXPECT_EQ(at(x, y), 12) << x << "," << y;
    }
    // The hint stands in the bottom-left corner: yellow near the corner,
    // the grid's colours far from it.
    int yellow_low_left = 0, yellow_elsewhere = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (at(x, y) != 14) continue;
            (x < 320 && y > 400 ? yellow_low_left : yellow_elsewhere)++;
        }
    }
    EXPECT_GT(yellow_low_left, 100);
    EXPECT_EQ(yellow_elsewhere, 0);
    // Afterwards: the standard pointer again, the shape released, the
    // screen as before.
    EXPECT_EQ(editor::TestShape().image, nullptr);
    input::SetMousePos(520, 400);
    input::PollMouse();
    EXPECT_TRUE(Bare() == screen);
    const std::vector<uint8_t> with_pointer = Screen();
    input::SetPointerShape(toolkit::StandardPointer());
    input::ShowPointer();
    EXPECT_TRUE(Screen() == with_pointer) << "the pointer is not the standard pointer";
}

TEST_F(CommandsTest, TheTestOfAnOversizedCursorDoesNotCrash) {
    Bytes big(4 + 255 * 255, 3);  // a 255 x 255 header, then the pixels
    big[0] = big[1] = 255;
    big[2] = big[3] = 0;
    Put("BIG.KUR", big);
    editor::CursorFileName().Assign("BIG.KUR");
    Run(editor::TestCursor, "move 100 100\nkey x\n");
    EXPECT_EQ(editor::TestShape().image, nullptr);
}

}  // namespace
