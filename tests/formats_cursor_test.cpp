// The multi-frame cursor record and the one rule that names a format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Cursor.h"
#include "formats/Formats.h"
#include "formats/Kur.h"

namespace {

// A slash and a backslash both end a directory part, so a dot further left in the path names no
// format. The extension must match as a whole, which is why KU and KURX give none, and a name that
// is nothing but ".kur" still counts as having it.
TEST(FormatFromName, ExtensionsInAnyCaseAfterTheLastPartOfThePath) {
    struct Case {
        std::string name;
        std::optional<formats::Format> format;
    };
    const Case cases[] = {
        {"ARROW.KUR", formats::Format::Kur},
        {"arrow.kur", formats::Format::Kur},
        {"C:\\CURSORS\\WAIT.Cur", formats::Format::Cur},
        {"/home/x/hand.ico", formats::Format::Ico},
        {"a.b/picture.PNG", formats::Format::Png},
        {"C:\\DIR.KUR\\NONAME", std::nullopt},  // the extension of a directory
        {"dir.png/left_ptr", std::nullopt},
        {"left_ptr", std::nullopt},
        {"ARROW.KU", std::nullopt},
        {"ARROW.KURX", std::nullopt},
        {".kur", formats::Format::Kur},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formats::FormatFromName(c.name), c.format) << c.name;
    }
}

formats::Cursor TwoFrames() {
    // 4 x 3, the first frame drawn at (1, 0), the second at (2, 2).
    formats::Cursor cursor;
    cursor.width = 4;
    cursor.height = 3;
    cursor.hot_x = 0;
    cursor.hot_y = -1;
    // Pixels run row by row, so the 7 at offset 10 is row 2, column 2 of the four columns.
    cursor.frames = {{{0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 50},
                     {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}, 200}};
    return cursor;
}

// The drawn cells span columns 1 to 2 and rows 0 to 2, so 4 x 3 becomes 2 x 3 for both frames. One
// column goes on the left, which moves hot_x from 0 to -1, and no row goes at the top, so hot_y
// stays. Trimming each frame by itself would lose the second one's shift against the first.
TEST(CursorRecord, TrimmingKeepsTheFramesAlignedOnTheUnionOfTheirCells) {
    formats::Cursor cursor = TwoFrames();
    ASSERT_TRUE(formats::TrimCursor(&cursor));
    EXPECT_EQ(cursor.width, 2);
    EXPECT_EQ(cursor.height, 3);
    EXPECT_EQ(cursor.hot_x, -1);
    EXPECT_EQ(cursor.hot_y, -1);
    ASSERT_EQ(cursor.frames.size(), 2u);
    EXPECT_EQ(cursor.frames[0].pixels, (std::vector<uint8_t>{5, 0, 0, 0, 0, 0}));
    // The 7 moves from (2, 2) to (1, 2), which is offset 2 * 2 + 1 = 5.
    EXPECT_EQ(cursor.frames[1].pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(cursor.frames[0].delay_ms, 50);
    EXPECT_EQ(cursor.frames[1].delay_ms, 200);

    // With no pixel drawn in either frame there is no box to trim to, and the call reports that by
    // returning false.
    formats::Cursor empty = TwoFrames();
    for (auto& frame : empty.frames) std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
    EXPECT_FALSE(formats::TrimCursor(&empty));
}

// The hot spot lies outside the 2 x 1 image on both axes and must come back unchanged, negative
// value included.
TEST(CursorRecord, AStillCursorIsOneFrameAndBack) {
    const formats::IndexedImage image{2, 1, 3, -4, {1, 2}};
    const formats::Cursor cursor = formats::CursorOf(image);
    ASSERT_EQ(cursor.frames.size(), 1u);
    EXPECT_EQ(cursor.frames[0].delay_ms, formats::kDefaultDelayMs);
    const formats::IndexedImage back = formats::FrameImage(cursor, 0);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.hot_x, 3);
    EXPECT_EQ(back.hot_y, -4);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(formats::ClampDelay(0), formats::kMinDelayMs);
    // The argument has to stay wide until it is clamped: cut to 32 bits, 1 << 40 would be 0 and
    // come out as the minimum.
    EXPECT_EQ(formats::ClampDelay(1L << 40), formats::kMaxDelayMs);
}

// What the readers of .KUR decide from: the bytes as far as they go.
TEST(KurContents, TheFactsOfACutShortFile) {
    struct Case {
        std::vector<uint8_t> bytes;
        int width, height;
        bool size_read, hot_read;
        size_t pixels;
        bool whole;
    };
    // Two bytes of size come first, then two of hot spot, then width * height pixels. A hot spot
    // with only one of its bytes present is not read. Without a height no pixels are needed, so
    // the first two files count as whole. Of six pixels due, four are kept as a cut file, and the
    // 8 after the sixth is left out.
    const Case cases[] = {
        {{}, 0, 0, false, false, 0, true},
        {{3}, 3, 0, false, false, 0, true},
        {{3, 2, 0xFF}, 3, 2, true, false, 0, false},
        {{3, 2, 0xFF, 1, 9, 9, 9, 9}, 3, 2, true, true, 4, false},
        {{3, 2, 0xFF, 1, 9, 9, 9, 9, 9, 9, 8}, 3, 2, true, true, 6, true},
    };
    for (const Case& c : cases) {
        const formats::KurContents kur = formats::ReadKur(c.bytes);
        EXPECT_EQ(kur.width, c.width);
        EXPECT_EQ(kur.height, c.height);
        EXPECT_EQ(kur.size_read, c.size_read);
        EXPECT_EQ(kur.hot_spot_read, c.hot_read);
        EXPECT_EQ(kur.pixels.size(), c.pixels);
        EXPECT_EQ(kur.PixelsWhole(), c.whole) << c.bytes.size();
        // 0xFF is a signed byte, hence -1.
        if (c.hot_read) {
            EXPECT_EQ(kur.hot_x, -1);
        }
    }
}

}  // namespace
