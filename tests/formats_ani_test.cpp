// Windows animated cursors: Zuvrol's own frames come back with their exact
// indices, an .ANI of icotool's frames is read in the order of its "seq "
// chunk with the delays of its "rate" chunk, and every damaged structure is
// refused with a reason.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/Ani.h"
#include "formats/Formats.h"
#include "platform/Dac.h"
#include "support/Cursors.h"
#include "support/Support.h"

namespace {

using support::Bytes;

using support::DefaultPalette;

// RIFF pieces, written here from the layout rather than by the library.
void Put32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}
Bytes Chunk(const char* id, const Bytes& data) {
    Bytes out(id, id + 4);
    Put32(&out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) out.push_back(0);
    return out;
}
Bytes Values(const std::vector<uint32_t>& values) {
    Bytes out;
    for (const uint32_t v : values) Put32(&out, v);
    return out;
}
Bytes Anih(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags) {
    return Chunk("anih", Values({36, frames, steps, 0, 0, 0, 0, rate, flags}));
}
Bytes List(const char* type, const std::vector<Bytes>& chunks) {
    Bytes data(type, type + 4);
    for (const Bytes& c : chunks) data.insert(data.end(), c.begin(), c.end());
    return Chunk("LIST", data);
}
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes data = {'A', 'C', 'O', 'N'};
    for (const Bytes& c : chunks) data.insert(data.end(), c.begin(), c.end());
    return Chunk("RIFF", data);
}
std::vector<Bytes> Icons(const std::vector<Bytes>& files) {
    std::vector<Bytes> icons;
    for (const Bytes& f : files) icons.push_back(Chunk("icon", f));
    return icons;
}

// A drawing in each frame, the second using an index whose colour a lower
// index also has (248 is black like 16): only the palette carried in the
// frame can bring it back.
formats::Cursor ThreeFrames() {
    formats::Cursor cursor;
    cursor.width = 5;
    cursor.height = 3;
    cursor.hot_x = -2;  // outside: the frames are padded to hold it
    cursor.hot_y = 1;
    cursor.frames = {{{1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4}, 100},
                     {{0, 248, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}, 50},
                     {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 1000}};
    return cursor;
}

TEST(AniFiles, ZuvrolsFramesComeBackWithTheirIndicesHotSpotAndDelays) {
    const formats::Cursor cursor = ThreeFrames();
    formats::Bytes bytes;
    std::string reason;
    ASSERT_TRUE(formats::Export(formats::Format::Ani, cursor, DefaultPalette(), &bytes, &reason))
        << reason;
    EXPECT_EQ(formats::DetectFormat(bytes, "x"), formats::Format::Ani);
    formats::Cursor back;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, bytes, DefaultPalette(), std::nullopt, &back,
                                &reason))
        << reason;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.hot_x, -2);
    EXPECT_EQ(back.hot_y, 1);
    ASSERT_EQ(back.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.frames[i].pixels, cursor.frames[i].pixels) << i;
        EXPECT_EQ(back.frames[i].delay_ms, cursor.frames[i].delay_ms) << i;
    }
    // Delays are kept in sixtieths of a second.
    EXPECT_EQ(formats::AniDelayMs(formats::AniJiffies(10)), 17);
    EXPECT_EQ(formats::AniDelayMs(formats::AniJiffies(10000)), 10000);
}

// Frames made by icotool (32-bit cursor entries with their hot spot), put
// in an .ANI whose sequence shows them out of order and one twice.
TEST(AniFiles, IcotoolFramesAreReadInSequenceOrderWithTheirRates) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const support::TempDir temp("zuvrol-ani");
    const uint8_t* palette6 = platform::VgaDefaultPalette();
    std::vector<support::TestCursor> drawn;
    std::vector<Bytes> files;
    for (int f = 0; f < 3; ++f) {
        support::TestCursor cursor = support::PatternCursor(6, 4, 0, 0);
        // Each frame its own: its first pixel in another colour.
        cursor.pixels[0] = support::DistinctIndices()[size_t(20 + f)];
        drawn.push_back(cursor);
        const std::string png = temp.path + "/f" + std::to_string(f) + ".png";
        const std::string cur = temp.path + "/f" + std::to_string(f) + ".cur";
        ASSERT_TRUE(support::WriteRgbaPng(png, 6, 4, support::ExpectedRgba(cursor, palette6)));
        const support::RunResult made = support::RunCommand(
            {"icotool", "-c", "--cursor", "-X", "2", "-Y", "1", "-o", cur, png}, temp.path);
        ASSERT_EQ(made.exit_code, 0) << made.err;
        files.push_back(support::ReadBytes(cur));
    }
    const Bytes ani = Riff({Anih(3, 4, 6, 3), Chunk("rate", Values({6, 12, 3, 60})),
                            Chunk("seq ", Values({2, 0, 1, 0})), List("fram", Icons(files))});
    formats::Cursor cursor;
    std::string reason;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, ani, DefaultPalette(), std::nullopt, &cursor,
                                &reason))
        << reason;
    ASSERT_EQ(cursor.frames.size(), 4u);
    EXPECT_EQ(cursor.width, 6);
    EXPECT_EQ(cursor.hot_x, 2);
    EXPECT_EQ(cursor.hot_y, 1);
    const int order[] = {2, 0, 1, 0};
    const int delays[] = {100, 200, 50, 1000};
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(cursor.frames[s].pixels, drawn[size_t(order[s])].pixels) << s;
        EXPECT_EQ(cursor.frames[s].delay_ms, delays[s]) << s;
    }
}

TEST(AniFiles, DamagedStructuresAreRefusedWithAReason) {
    formats::Bytes one;
    std::string reason;
    formats::Cursor still = ThreeFrames();
    still.frames.resize(1);
    formats::IndexedImage frame = formats::FrameImage(still, 0);
    // A frame file of Zuvrol's own, and one 300 pixels wide (a PNG entry
    // may say more than a directory byte can).
    formats::Bytes frame_file;
    ASSERT_TRUE(
        formats::Export(formats::Format::Cur, frame, DefaultPalette(), &frame_file, &reason));
    Bytes wide_png = support::EncodePng(300, 1, PNG_FORMAT_RGBA, Bytes(300 * 4, 255));
    Bytes wide = {0, 0, 2, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    Put32(&wide, uint32_t(wide_png.size()));
    Put32(&wide, 22);
    wide.insert(wide.end(), wide_png.begin(), wide_png.end());
    const std::vector<Bytes> sixty_five(65, frame_file);
    Bytes past = Riff({Anih(1, 1, 6, 1), List("fram", Icons({frame_file}))});
    past[past.size() - frame_file.size() - 4] += 10;  // the icon's size past the end
    Bytes riff_past = Riff({Anih(1, 1, 6, 1), List("fram", Icons({frame_file}))});
    riff_past[4] += 2;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* expect;  // in the reason
    };
    const Case cases[] = {
        {"no frame", Riff({Anih(0, 0, 6, 1), List("fram", {})}), "holds no frame"},
        {"frames declared, none there", Riff({Anih(1, 1, 6, 1), List("fram", {})}),
         "holds no frame"},
        {"65 frames", Riff({Anih(65, 65, 6, 1), List("fram", Icons(sixty_five))}),
         "more than 64 frames"},
        {"a step past the frames",
         Riff({Anih(1, 2, 6, 3), Chunk("seq ", Values({0, 1})), List("fram", Icons({frame_file}))}),
         "names frame 1 of 1"},
        {"a frame of 300 pixels", Riff({Anih(1, 1, 6, 1), List("fram", Icons({wide}))}), "300 x 1"},
        {"a chunk past the file", past, "past the end"},
        {"the RIFF size past the file", riff_past, "RIFF size"},
        {"a rate of 0",
         Riff({Anih(1, 1, 6, 1), Chunk("rate", Values({0})), List("fram", Icons({frame_file}))}),
         "delay of 0"},
        {"a default rate of 0 without a rate chunk",
         Riff({Anih(1, 1, 0, 1), List("fram", Icons({frame_file}))}), "delay of 0"},
        {"a list inside the frame list",
         Riff({Anih(1, 1, 6, 1), List("fram", {List("fram", Icons({frame_file}))})}),
         "deeper than the format allows"},
        {"a RIFF inside the file",
         Riff({Anih(1, 1, 6, 1), Riff({List("fram", Icons({frame_file}))})}),
         "deeper than the format allows"},
        {"raw frames", Riff({Anih(1, 1, 6, 0), List("fram", Icons({frame_file}))}), "raw bitmaps"},
        {"no anih", Riff({List("fram", Icons({frame_file}))}), "no anih"},
        {"a frame that is no cursor", Riff({Anih(1, 1, 6, 1), List("fram", Icons({{1, 2, 3}}))}),
         "not a cursor"},
    };
    for (const Case& c : cases) {
        formats::Cursor cursor;
        reason.clear();
        EXPECT_FALSE(formats::Import(formats::Format::Ani, c.bytes, DefaultPalette(), std::nullopt,
                                     &cursor, &reason))
            << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_NE(reason.find(c.expect), std::string::npos) << c.what << ": " << reason;
    }
    // The sound file the cases were made from is read.
    formats::Cursor cursor;
    EXPECT_TRUE(formats::Import(formats::Format::Ani,
                                Riff({Anih(1, 1, 6, 1), List("fram", Icons({frame_file}))}),
                                DefaultPalette(), std::nullopt, &cursor, &reason))
        << reason;
}

}  // namespace
