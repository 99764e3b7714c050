// Animated cursors in the whole editor, as a user makes them: the real
// executable, headless, driven by scripts, checked on its screenshots and
// on the files it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "platform/Dac.h"
#include "support/Support.h"
#include "support/Toolkit.h"

namespace {

constexpr int kWidth = 640;
constexpr const char* kPark = "move 520 350\n";

support::RunResult RunEditor(const std::string& script,
                             const std::vector<std::string>& parameters = {"SHAPE.KUR"}) {
    std::vector<std::string> args = {"--headless",   "--script", "script.txt",
                                     "--screenshot", "out.png",  "--"};
    args.insert(args.end(), parameters.begin(), parameters.end());
    support::RunResult result = support::RunExecutable(
        args, {}, [&](const std::string& dir) { std::ofstream(dir + "/script.txt") << script; });
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

struct Screen {
    host::Picture image;
    uint8_t At(int x, int y) const { return image.indices[size_t(y * kWidth + x)]; }
    uint8_t Cell(int c, int r) const { return At(10 * c + 5, 10 * r + 5); }
    uint8_t CellCorner(int c, int r) const { return At(10 * c + 1, 10 * r + 1); }
    uint8_t Preview(int c, int r) const { return At(592 + c, r); }
    bool BoxOpen() const {
        int blue = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 480; ++x) blue += At(x, y) == 1;
        }
        return blue > 200;
    }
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
    return {support::ReadIndexedPng(run.Path(name))};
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
    formats::Palette palette;
    std::copy_n(platform::VgaDefaultPalette(), palette.size(), palette.begin());
    formats::Bytes bytes;
    std::string reason;
    ASSERT_TRUE(formats::Export(formats::Format::Ani, cursor, palette, &bytes, &reason)) << reason;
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

}  // namespace
