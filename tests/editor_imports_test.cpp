// The editor's files of other systems, in-process: F3 of a .CUR or a PNG
// gives the indices the conversion gives and the .KUR name for F2, an .ANI
// gives every frame with its delay and comes back from F2 as it was, a
// damaged .ANI is one message, and F2 of several frames to a .KUR asks
// first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/CursorFiles.h"
#include "editor/Editor.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/VideoMemory.h"
#include "tests/support/Cursors.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;
using support::Bytes;

class ImportsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartToolkitInNewDirectory("imports", &dir_));
        editor::EditorInit();
        support::ShowPointerAt(630, 470);
    }
    void TearDown() override {
        support::StopScript();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }

    // What the conversion makes of the file: the .KUR it writes.
    Bytes Converted(const std::string& name) const {
        const auto run = support::RunExecutable({"--convert", Host(name), "out.kur"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return support::ReadBytes(run.Path("out.kur"));
    }

    // Runs the command answering each box with the key given, and returns
    // the screens the boxes showed.
    std::vector<host::Picture> Answering(const std::vector<std::string>& keys, void (*command)()) {
        std::string script;
        for (size_t i = 0; i < keys.size(); ++i) {
            script += "shot box" + std::to_string(i) + ".png\nkey " + keys[i] + "\n";
        }
        support::DriveScript(script);
        command();
        EXPECT_EQ(support::ScriptStepsLeft(), 0u) << "fewer boxes than expected";
        support::StopScript();
        std::vector<host::Picture> shots;
        for (size_t i = 0; i < keys.size(); ++i) {
            shots.push_back(support::ReadIndexedPng("box" + std::to_string(i) + ".png"));
        }
        return shots;
    }
    // The same screen under every box: a pattern, the pointer in the corner.
    static void FreshScreen() {
        input::HidePointer();
        for (int i = 0; i < 640 * 480; ++i) platform::Vram()[i] = uint8_t(i * 7 + i / 640);
        input::ShowPointer();
    }
    // The screen a message box of this text shows over the screen as it is.
    host::Picture MessageScreen(const std::string& text) {
        support::DriveScript("shot want.png\nkey Enter\n");
        toolkit::ShowMessage(text);
        support::StopScript();
        return support::ReadIndexedPng("want.png");
    }

    std::string dir_;
};

// Colours off the palette, so the nearest colour decides, and a hole.
Bytes OffPaletteRgba(int width, int height) {
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) {
        const bool hole = i % 7 == 3;
        rgba.insert(rgba.end(), {uint8_t(i * 37), uint8_t(i * 11 + 5), uint8_t(200 - i * 3),
                                 uint8_t(hole ? 0 : 255)});
    }
    return rgba;
}

TEST_F(ImportsTest, F3OfACurOrAPngGivesTheIndicesTheConversionGivesAndTheKurName) {
    ASSERT_TRUE(support::WriteRgbaPng(Host("P.PNG"), 9, 5, OffPaletteRgba(9, 5)));
    std::vector<std::string> names = {"P.PNG"};
    if (support::HaveCommand("icotool")) {
        const auto made = support::RunCommand(
            {"icotool", "-c", "--cursor", "-X", "3", "-Y", "2", "-o", Host("I.CUR"), Host("P.PNG")},
            dir_);
        ASSERT_EQ(made.exit_code, 0) << made.err;
        names.push_back("I.CUR");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes kur = Converted(name);
        const editor::CursorFileLoad want = editor::DecodeCursorFile(kur.data(), kur.size());
        ASSERT_FALSE(want.size_invalid);
        editor::CursorFileName().Assign(name);
        editor::CursorGrid().fill(0);
        editor::LoadCursorFile();
        EXPECT_TRUE(editor::CursorGrid() == want.grid);
        EXPECT_EQ(editor::HotSpot().x, want.hot_spot.x);
        EXPECT_EQ(editor::HotSpot().y, want.hot_spot.y);
        EXPECT_EQ(editor::FrameCount(), 1);
        const std::string kur_name = name.substr(0, name.find('.')) + ".KUR";
        EXPECT_EQ(editor::CursorFileName().view(), kur_name);
    }
}

// The pointer's t load reads the same files through the same import: the
// first frame, as the conversion gives it.
TEST_F(ImportsTest, ThePointersLoadTakesTheFirstFrameOfAnyCursorFile) {
    ASSERT_TRUE(support::WriteRgbaPng(Host("P.PNG"), 9, 5, OffPaletteRgba(9, 5)));
    fs::copy_file(ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani", Host("A.ANI"));
    for (const std::string name : {"P.PNG", "A.ANI"}) {
        SCOPED_TRACE(name);
        const Bytes kur = Converted(name);
        ASSERT_GE(kur.size(), 4u);
        input::CursorShape shape;
        input::LoadCursorShape(shape, name);
        ASSERT_NE(shape.image, nullptr);
        EXPECT_EQ(shape.width, kur[0]);
        EXPECT_EQ(shape.height, kur[1]);
        EXPECT_EQ(shape.hot_x, int8_t(kur[2]));
        EXPECT_EQ(shape.hot_y, int8_t(kur[3]));
        EXPECT_EQ(Bytes(shape.image, shape.image + shape.width * shape.height),
                  Bytes(kur.begin() + 4, kur.end()));
        input::FreeCursorShape(shape);
    }
    input::CursorShape broken;
    support::WriteBytes(Host("B.ANI"), {'R', 'I', 'F', 'F'});
    input::LoadCursorShape(broken, "B.ANI");
    EXPECT_EQ(broken.image, nullptr);
}

TEST_F(ImportsTest, AnAniGivesEveryFrameAndF2WritesItBackAsItWas) {
    fs::copy_file(ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani", Host("A.ANI"));
    editor::CursorFileName().Assign("A.ANI");
    editor::LoadCursorFile();
    ASSERT_EQ(editor::FrameCount(), 3);
    EXPECT_EQ(editor::FrameDelay(0), 83);
    EXPECT_EQ(editor::FrameDelay(1), 167);
    EXPECT_EQ(editor::FrameDelay(2), 333);
    EXPECT_EQ(editor::CursorFileName().view(), "A.ANI");  // an animation keeps its name
    std::vector<editor::Grid> grids;
    for (int i = 0; i < 3; ++i) grids.push_back(editor::FrameGrid(i));
    const editor::HotSpotPoint hot = editor::HotSpot();
    // The first and the third frame are one frame of the file, shown twice.
    EXPECT_TRUE(grids[0] == grids[2]);
    EXPECT_FALSE(grids[0] == grids[1]);

    editor::CursorFileName().Assign("B.ANI");
    editor::SaveCursorFile();
    editor::ReplaceFrames({}, {});
    editor::LoadCursorFile();
    ASSERT_EQ(editor::FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(editor::FrameGrid(i) == grids[size_t(i)]) << i;
    }
    EXPECT_EQ(editor::FrameDelay(2), 333);
    EXPECT_EQ(editor::HotSpot().x, hot.x);
    EXPECT_EQ(editor::HotSpot().y, hot.y);
}

TEST_F(ImportsTest, ADamagedAniIsOneMessageAndAnEmptyDrawing) {
    Bytes ani = support::ReadBytes(ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani");
    ani.resize(ani.size() - 9);  // the last chunk runs past the end
    support::WriteBytes(Host("BAD.ANI"), ani);
    editor::CursorFileName().Assign("BAD.ANI");
    editor::CursorGrid()[5] = 9;
    FreshScreen();
    const std::vector<host::Picture> shots = Answering({"Enter"}, editor::LoadCursorFile);
    EXPECT_TRUE(editor::CursorGrid() == editor::Grid{});
    EXPECT_EQ(editor::FrameCount(), 1);
    // The same box over the same screen.
    FreshScreen();
    const host::Picture want =
        MessageScreen(std::string("Soubor BAD.ANI není kurzor, který umím načíst."_cp852));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].indices == want.indices) << "the box does not show the message";
}

TEST_F(ImportsTest, F2OfSeveralFramesToAKurAsksFirst) {
    editor::Grid first{}, second{};
    first[48 * 10 + 10] = 4;
    second[48 * 20 + 20] = 5;
    editor::ReplaceFrames({first, second}, {100, 100});
    editor::SelectFrame(1);
    editor::CursorFileName().Assign("TWO.KUR");
    Answering({"Esc"}, [] { editor::SaveCursorFile(); });
    EXPECT_FALSE(fs::exists(Host("TWO.KUR")));
    Answering({"Enter"}, [] { editor::SaveCursorFile(); });
    EXPECT_EQ(support::ReadBytes(Host("TWO.KUR")), (Bytes{1, 1, uint8_t(-20), uint8_t(-20), 5}));
}

}  // namespace
