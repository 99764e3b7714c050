// Animated cursors in the whole editor, as a user makes them: the real
// executable, headless, driven by scripts, checked on its screenshots and
// on the files it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "support/Cursors.h"
#include "support/EditorScreen.h"
#include "support/Support.h"
#include "support/Toolkit.h"

namespace {

constexpr const char* kPark = "move 520 350\n";

support::RunResult RunEditor(const std::string& script,
                             const std::vector<std::string>& parameters = {"SHAPE.KUR"}) {
    return support::RunEditorScript(script, {"--screenshot", "out.png"}, parameters);
}

struct Screen : support::EditorShot {
    host::Picture FrameInfo() const { return support::Crop(image, 484, 20, 590, 45); }
    bool FrameInfoEmpty() const {
        for (int y = 20; y <= 45; ++y) {
            for (int x = 484; x <= 590; ++x) {
                if (At(x, y) != 0) return false;
            }
        }
        return true;
    }
};
Screen Shot(const support::RunResult& run, const std::string& name) {
    return {{support::ReadIndexedPng(run.Path(name))}};
}

// Frames added, painted, timed, shown with the onion skin, one removed after
// the question and the removal undone, all with the keys of the editor.
TEST(EditorAnimationTest, FramesAreMadeWithTheKeysAndShownBesideThePreview) {
    const auto run = RunEditor(
        "key Enter\n"  // SHAPE.KUR does not exist yet
        "click left 55 55\n"
        "shot one.png\n"
        "key Ins\n"
        "click left 65 55\n"  // frame 2: (5, 5) copied, (6, 5) added
        "key d\n"
        "shot delay.png\n"
        "type 250\nkey Enter\n" +
        std::string(kPark) +
        "key Ins\n"
        "click right 55 55\n"  // frame 3: (5, 5) emptied
        "key o\n" +
        std::string(kPark) +
        "shot onion.png\n"
        "key Del\n"
        "shot question.png\n"
        "key Enter\n" +
        std::string(kPark) +
        "shot removed.png\n"
        "key Ctrl+Z\n" +
        std::string(kPark) +
        "shot undone.png\n"
        "key PgUp\nkey PgUp\n" +
        std::string(kPark) + "shot first.png\n");
    const Screen one = Shot(run, "one.png");
    EXPECT_TRUE(one.FrameInfoEmpty()) << "one frame shows no frame number";
    EXPECT_TRUE(Shot(run, "delay.png").BoxOpen());

    const Screen onion = Shot(run, "onion.png");
    EXPECT_EQ(onion.Cell(6, 5), 15);
    EXPECT_EQ(onion.Cell(5, 5), 15) << "the empty cell shows frame 2's dot";
    EXPECT_EQ(onion.CellCorner(5, 5), 5);
    EXPECT_TRUE(support::MatchesGolden("editor_frame_info", onion.FrameInfo()))
        << "frame 3 of 3, 250 ms";

    EXPECT_TRUE(Shot(run, "question.png").BoxOpen()) << "a frame that is not empty is asked for";
    const Screen removed = Shot(run, "removed.png");
    EXPECT_FALSE(removed.BoxOpen());
    EXPECT_EQ(removed.CellCorner(5, 5), 15) << "frame 2 is current again";
    const Screen undone = Shot(run, "undone.png");
    EXPECT_EQ(undone.CellCorner(5, 5), 5) << "the removed frame is back and shown";
    EXPECT_TRUE(support::MatchesGolden("editor_frame_info", undone.FrameInfo()));
    const Screen first = Shot(run, "first.png");
    EXPECT_EQ(first.Cell(5, 5), 15);
    EXPECT_EQ(first.CellCorner(6, 5), 5);
    EXPECT_EQ(first.Cell(6, 5), 15) << "frame 1 dotted with the last frame";
    EXPECT_FALSE(first.FrameInfoEmpty());
}

// The delay box takes 10 to 10,000 ms; anything else is refused with a
// message and changes nothing.
TEST(EditorAnimationTest, ADelayOutsideTheRangeIsRefused) {
    const auto run = RunEditor(
        "key Enter\nkey Ins\n"
        "key d\ntype 250\nkey Enter\n" +
        std::string(kPark) + "shot kept.png\n" + "key d\ntype 9\nkey Enter\n" + std::string(kPark) +
        "shot refused.png\nkey Enter\n" + "key d\ntype 1x\nkey Enter\nkey Enter\n" +
        std::string(kPark) + "shot after.png\n");
    EXPECT_TRUE(Shot(run, "refused.png").BoxOpen());
    const Screen kept = Shot(run, "kept.png");
    const Screen after = Shot(run, "after.png");
    EXPECT_EQ(kept.FrameInfo().indices, after.FrameInfo().indices);
}

// Four frames, frame k holding only cell (4 + k, 5); `n` plays them in the
// preview at their delays (100 ms of the machine's clock, which counts the
// polls of a headless run), a key ends the play.
std::string FourFrames() {
    std::string script = "key Enter\nclick left 55 55\n";
    for (int k = 2; k <= 4; ++k) {
        script += "key Ins\nclick right " + std::to_string(10 * (3 + k) + 5) + " 55\n";
        script += "click left " + std::to_string(10 * (4 + k) + 5) + " 55\n";
    }
    return script + kPark;
}

TEST(EditorAnimationTest, NPlaysTheFramesInThePreviewInTurn) {
    const auto run = RunEditor(FourFrames() +
                               "key n\nshot p1.png\nidle 100\nshot p2.png\nidle 100\n"
                               "shot p3.png\nidle 100\nshot p4.png\nidle 100\nshot p5.png\n"
                               "key Space\nshot stopped.png\nkey Right\nshot after.png\n");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const Screen shot = Shot(run, "p" + std::to_string(k) + ".png");
        const int frame = (k - 1) % 4 + 1;
        for (int c = 5; c <= 8; ++c) {
            EXPECT_EQ(shot.Preview(c, 5), c == 4 + frame ? 15 : 0) << "cell " << c;
        }
        EXPECT_EQ(shot.Cell(8, 5), 15) << "the grid keeps the current frame";
    }
    EXPECT_NE(Shot(run, "p1.png").FrameInfo().indices, Shot(run, "p2.png").FrameInfo().indices);
    EXPECT_EQ(Shot(run, "p1.png").FrameInfo().indices, Shot(run, "p5.png").FrameInfo().indices);
    const Screen stopped = Shot(run, "stopped.png");
    EXPECT_EQ(stopped.Preview(8, 5), 15);
    EXPECT_EQ(stopped.Preview(5, 5), 0);
    EXPECT_EQ(stopped.FrameInfo().indices, Shot(run, "p4.png").FrameInfo().indices);
    // The key that ended the play did nothing else; the next one acts.
    EXPECT_EQ(Shot(run, "after.png").At(1, 0), 6) << "the hot spot moved off (0, 0)";
}

// `t` on an .ANI: the pointer itself plays the frames at their delays
// (100 ms of the headless clock each), one colour a frame.
TEST(EditorAnimationTest, TPlaysTheSavedAnimationAsThePointer) {
    formats::Cursor cursor;
    cursor.width = cursor.height = 8;
    for (const uint8_t colour : {12, 13, 14, 11}) {
        cursor.frames.push_back({std::vector<uint8_t>(64, colour), 100});
    }
    formats::Bytes bytes;
    std::string reason;
    ASSERT_TRUE(
        formats::Export(formats::Format::Ani, cursor, support::DefaultPalette(), &bytes, &reason))
        << reason;
    std::vector<std::string> args = {"--headless", "--script", "script.txt", "--screenshot",
                                     "out.png",    "--",       "SHAPE.KUR"};
    const auto run = support::RunExecutable(args, {}, [&](const std::string& dir) {
        std::ofstream(dir + "/BUSY.ANI", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(dir + "/script.txt")
            << "key Enter\nkey Enter\nclick left 330 307\ntype BUSY.ANI\nkey Enter\nkey t\nmove "
               "300 300\nshot t1.png\nidle 80\nshot t2.png\nidle 80\n"
               "shot t3.png\nidle 80\nshot t4.png\nidle 80\nshot t5.png\nclick left\n"
            << kPark << "shot after.png\n";
    });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<uint8_t> shown;
    for (int k = 1; k <= 5; ++k)
        shown.push_back(Shot(run, "t" + std::to_string(k) + ".png").At(303, 303));
    EXPECT_EQ(shown, (std::vector<uint8_t>{12, 13, 14, 11, 12}));
    EXPECT_NE(Shot(run, "after.png").At(303, 303), 12) << "the standard pointer is back";
}

formats::Cursor ImportAni(const std::string& path) {
    const formats::Bytes bytes = support::ReadBytes(path);
    formats::Cursor cursor;
    std::string reason;
    EXPECT_TRUE(formats::Import(formats::Format::Ani, bytes, support::DefaultPalette(),
                                std::nullopt, &cursor, &reason))
        << path << ": " << reason;
    return cursor;
}

// The same size, hot spot and frames (pixels and delays).
void ExpectSameCursor(const formats::Cursor& actual, const formats::Cursor& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.hot_x, expected.hot_x);
    EXPECT_EQ(actual.hot_y, expected.hot_y);
    ASSERT_EQ(actual.frames.size(), expected.frames.size());
    for (size_t f = 0; f < actual.frames.size(); ++f) {
        EXPECT_EQ(actual.frames[f].pixels, expected.frames[f].pixels) << "frame " << f + 1;
        EXPECT_EQ(actual.frames[f].delay_ms, expected.frames[f].delay_ms) << "frame " << f + 1;
    }
}

// A 4 x 3 frame of the expected cursor with the given cells (column, row)
// in the pen colour.
formats::CursorFrame Frame(std::initializer_list<std::pair<int, int>> cells, int delay_ms) {
    formats::CursorFrame frame{std::vector<uint8_t>(12, 0), delay_ms};
    for (const auto& [c, r] : cells) frame.pixels[size_t(r * 4 + c)] = 15;
    return frame;
}

// The whole way of an animation: four frames made with the keys (a fifth
// added, painted, removed and brought back, then undone away), delays
// set, the onion skin on; F2 saves them as an .ANI; F3 in a new run loads
// them back, shown frame by frame, and F2 of the loaded drawing writes the
// same cursor again.
TEST(EditorAnimationTest, AnAnimationMadeWithTheKeysGoesThroughF2AndF3Whole) {
    const auto made = RunEditor(
        "key Enter\n"  // BUSY.ANI does not exist yet
        "click left 55 55\n"
        "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
        "key Down\nkey Down\nkey Down\nkey Down\nkey Down\n"  // hot spot (6, 5)
        "key Ins\nclick left 65 55\n"
        "key d\ntype 250\nkey Enter\n"
        "key Ins\nclick right 55 55\nclick left 75 65\n"
        "key Ins\nkey d\ntype 50\nkey Enter\nclick left 85 75\n"
        "key Ins\nclick left 95 95\n"
        "key Del\nkey Enter\n"                  // yes: the fifth frame goes
        "key Ctrl+Z\nkey Ctrl+Z\nkey Ctrl+Z\n"  // back, unpainted, not added
        "key o\n" +
            std::string(kPark) + "shot onion.png\nkey F2\n",
        {"BUSY.ANI"});
    const Screen onion = Shot(made, "onion.png");
    EXPECT_EQ(onion.CellCorner(8, 7), 15);
    EXPECT_EQ(onion.Cell(9, 9), 5) << "the fifth frame's cell is undone with it";
    EXPECT_EQ(onion.Cell(5, 5), 5) << "frame 3 has no cell there to dot";

    formats::Cursor expected;
    expected.width = 4;
    expected.height = 3;
    expected.hot_x = 1;
    expected.hot_y = 0;
    expected.frames = {Frame({{0, 0}}, 100), Frame({{0, 0}, {1, 0}}, 250),
                       Frame({{1, 0}, {2, 1}}, 250), Frame({{1, 0}, {2, 1}, {3, 2}}, 50)};
    const formats::Cursor saved = ImportAni(made.Path("BUSY.ANI"));
    ASSERT_NO_FATAL_FAILURE(ExpectSameCursor(saved, expected));

    // F3 in a new run, then each frame in turn, then F2 under another name.
    const std::string choose = "key Enter\nclick left 330 307\ntype ";  // the name field
    std::ofstream(made.Path("again.txt")) << "key Enter\n"
                                          << choose << "BUSY.ANI\nkey Enter\nkey F3\n"
                                          << kPark << "shot f1.png\nkey PgDn\n"
                                          << kPark << "shot f2.png\nkey PgDn\n"
                                          << kPark << "shot f3.png\nkey PgDn\n"
                                          << kPark << "shot f4.png\n"
                                          << choose << "COPY.ANI\nkey Enter\nkey F2\n";
    const auto loaded = support::RunExecutableAgain(
        made,
        {"--headless", "--script", "again.txt", "--screenshot", "out.png", "--", "OTHER.KUR"});
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    // Centred in the grid as a .KUR of 4 x 3 is: from cell (22, 22).
    for (size_t f = 0; f < expected.frames.size(); ++f) {
        SCOPED_TRACE(f + 1);
        const Screen shot = Shot(loaded, "f" + std::to_string(f + 1) + ".png");
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(shot.CellCorner(22 + i % 4, 22 + i / 4),
                      expected.frames[f].pixels[size_t(i)] != 0 ? 15 : 5)
                << "cell " << i % 4 << "," << i / 4;
        }
        EXPECT_EQ(shot.At(10 * 23, 10 * 22 + 5), 10) << "the hot spot's marker";
    }
    EXPECT_TRUE(support::MatchesGolden("editor_frame_info_4", Shot(loaded, "f4.png").FrameInfo()))
        << "frame 4 of 4, 50 ms";
    const formats::Cursor again = ImportAni(loaded.Path("COPY.ANI"));
    ASSERT_NO_FATAL_FAILURE(ExpectSameCursor(again, saved));
}

}  // namespace
