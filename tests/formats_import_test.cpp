// Import rules of the interchange library: the colour rule, the choice among
// several images, cursors written by another program (icotool) at every
// bitmap depth and as PNG payloads, and PNG colour types.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/Cur.h"
#include "formats/Formats.h"
#include "formats/Png.h"
#include "formats/Xcursor.h"
#include "platform/Dac.h"
#include "support/Cursors.h"
#include "support/Support.h"

namespace {

namespace fs = std::filesystem;
using support::Bytes;

using support::DefaultPalette;

// The nominal size keeps its default here; a test that needs one sets it afterwards.
formats::RgbaImage Image(int width, int height, const Bytes& rgba, int hot_x = 0, int hot_y = 0) {
    return {width, height, hot_x, hot_y, rgba};
}

// Every pixel of an image of this size in one colour.
formats::RgbaImage Filled(int width, int height, std::array<uint8_t, 4> rgba) {
    Bytes bytes;
    for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    return Image(width, height, bytes);
}

// No hot spot is passed, so the image's own is used. The check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value, so after a failure the caller still
// goes on with whatever the shape holds.
formats::IndexedImage ImportOne(const formats::RgbaImage& image,
                                const formats::Palette& palette = DefaultPalette()) {
    formats::IndexedImage shape;
    std::string reason;
    EXPECT_TRUE(formats::ImagesToShape({image}, palette, std::nullopt, &shape, &reason)) << reason;
    return shape;
}

TEST(FormatsImportTest, AlphaDecidesTransparencyAndTheNearestLowestIndexTheColour) {
    // Half-transparent pixels: below 128 is nothing, from 128 on a colour.
    const formats::IndexedImage edge =
        ImportOne(Image(3, 1, {255, 255, 255, 127, 255, 255, 255, 128, 0, 0, 170, 255}));
    // The pixel of alpha 127 becomes an empty column and is trimmed away, leaving two pixels and
    // moving the hot spot from 0 to -1.
    EXPECT_EQ(edge.width, 2);
    EXPECT_EQ(edge.pixels, (Bytes{15, 1}));
    EXPECT_EQ(edge.hot_x, -1);

    // Black is index 16 (index 0 is never a colour); an exact colour its
    // index; a colour near white white.
    const formats::IndexedImage near =
        ImportOne(Image(3, 1, {0, 0, 0, 255, 85, 255, 85, 255, 250, 252, 255, 200}));
    // An alpha of 200 only makes the last pixel drawn; it does not darken the colour that is
    // matched.
    EXPECT_EQ(near.pixels, (Bytes{16, 10, 15}));

    // Two entries at the same distance: the lower one.
    formats::Palette tied{};
    // Palette entries are three 6-bit values, so 63 is full blue and 12 stands for 48 of 255. The
    // loop starts at 1 because index 0 is not a candidate.
    for (int i = 1; i < 256; ++i) tied[3 * i + 2] = 63;  // all blue, far away
    tied[3 * 4] = 12, tied[3 * 4 + 2] = 0;               // index 4: (48, 0, 0)
    tied[3 * 9] = 10, tied[3 * 9 + 2] = 0;               // index 9: (40, 0, 0)
    // 44 lies 4 away from both 48 and 40, so index 4 wins as the lower. 43 lies 5 from 48 but 3
    // from 40, so index 9 wins although it is the higher: the order settles ties and nothing else.
    EXPECT_EQ(ImportOne(Image(1, 1, {44, 0, 0, 255}), tied).pixels, (Bytes{4}));
    EXPECT_EQ(ImportOne(Image(1, 1, {43, 0, 0, 255}), tied).pixels, (Bytes{9}));
}

TEST(FormatsImportTest, TheSizeNearestTheOneAskedForIsTakenAndAnEnlargementCountsAsItsOriginal) {
    struct Case {
        const char* what;
        std::vector<formats::RgbaImage> images;
        int width;  // of the shape taken; 0: refused
        int hot_x;
        int preferred = formats::kDefaultImportSize;
    };
    const std::array<uint8_t, 4> red = {170, 0, 0, 255};
    // The 40 x 40 image is the 20 x 20 one with each pixel doubled, its hot spot doubled with it.
    // Each source has its own hot_x, so the result tells which image was taken as well as how wide
    // it is.
    formats::RgbaImage small = Filled(20, 20, red), enlarged = Filled(40, 40, red);
    small.hot_x = 3;
    enlarged.hot_x = 6;
    formats::RgbaImage middle = Filled(30, 30, red);
    middle.hot_x = 7;
    formats::RgbaImage too_big = Filled(64, 64, red);
    // A large canvas whose drawing fits: the drawing counts, not the canvas.
    formats::RgbaImage canvas = Filled(100, 100, {0, 0, 0, 0});
    // Only alpha is set, giving an opaque black 40 x 40 square at (50, 10). Trimming cuts 50
    // columns on the left, so the hot spot at 55 ends up at 5.
    for (int y = 10; y < 50; ++y) {
        for (int x = 50; x < 90; ++x) canvas.rgba[size_t(y * 100 + x) * 4 + 3] = 255;
    }
    canvas.hot_x = 55;
    // The nominal sizes reverse the order of the pixel sizes: against 32, the 30-pixel image is
    // nearer by width, but its nominal 48 is 16 away while 24 is only 8 away.
    formats::RgbaImage nominal_48 = middle, nominal_24 = small;
    nominal_48.nominal = 48;
    nominal_24.nominal = 24;
    nominal_24.rgba[0] = 1;  // not the other's exact reduction
    // Against the default of 32, a width of 30 is 2 away and 20 is 12 away. Asked for 24, the
    // distances are 6 and 4, so 20 wins; asked for 25 both are 5 and the smaller wins. Asked for
    // 48, the 40 would be nearest, but it counts as the 20 it enlarges, so 30 is taken. The canvas
    // beside the small image is measured by its full 100 pixels, 68 away, and not by its 40-pixel
    // drawing, which would have been nearer than 20.
    const Case cases[] = {
        {"three sizes, the largest too big", {small, middle, too_big}, 30, 7},
        {"a 2x image beside its original", {enlarged, small}, 20, 3},
        {"2x and a larger one", {small, enlarged, middle}, 30, 7},
        {"a drawing that fits on a large canvas", {canvas}, 40, 5},
        {"the nominal size nearest to 32, not the largest", {small, canvas}, 20, 3},
        {"only too big", {too_big}, 0, 0},
        {"nearer to 24", {small, middle, too_big}, 20, 3, 24},
        {"64 asked for, too big to take: the next nearest", {small, middle, too_big}, 30, 7, 64},
        {"an enlargement never counts as its own size", {small, enlarged, middle}, 30, 7, 48},
        {"a tie: the smaller", {small, middle}, 20, 3, 25},
        {"the nominal size the file gives", {nominal_48, nominal_24}, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formats::IndexedImage shape;
        std::string reason;
        const bool ok = formats::ImagesToShape(c.images, DefaultPalette(), std::nullopt, &shape,
                                               &reason, c.preferred);
        // A width of 0 in the table means refusal, so the outcome is settled here before the shape
        // is looked at.
        ASSERT_EQ(ok, c.width != 0) << reason;
        if (!ok) {
            EXPECT_EQ(reason,
                      "the image is larger than 48 x 48 after trimming its transparent border");
            continue;
        }
        EXPECT_EQ(shape.width, c.width);
        EXPECT_EQ(shape.hot_x, c.hot_x);
    }
}

TEST(FormatsImportTest, AHotSpotTooFarFromTheDrawingIsRefusedAndTheCallersWins) {
    // Only the last of 300 columns is drawn. Trimming cuts 299 of them, which would put the hot
    // spot at -299, past the limit of 127.
    formats::RgbaImage image = Filled(300, 1, {0, 0, 0, 0});
    image.rgba[299 * 4 + 3] = 255;
    formats::IndexedImage shape;
    std::string reason;
    EXPECT_FALSE(formats::ImagesToShape({image}, DefaultPalette(), std::nullopt, &shape, &reason));
    EXPECT_EQ(reason, "the hot spot lies more than 127 pixels from the drawing");
    // The caller's hot spot is given in the untrimmed image's coordinates: 290 - 299 = -9. No row
    // is cut, so -3 stays.
    ASSERT_TRUE(formats::ImagesToShape({image}, DefaultPalette(), formats::HotSpot{290, -3}, &shape,
                                       &reason))
        << reason;
    EXPECT_EQ(shape.hot_x, -9);
    EXPECT_EQ(shape.hot_y, -3);
}

// Cursors and icons that icotool builds from a PNG, at every depth it
// writes and as a stored PNG.
TEST(FormatsImportTest, CursorsWrittenByIcotoolAreReadAtEveryDepth) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const support::TempDir temp("zuvrol-icotool");
    const std::string& made = temp.path;
    const uint8_t* palette6 = platform::VgaDefaultPalette();
    // One colour and transparency for the 1-bit case, fifteen and transparency
    // for 4 bits, more for the rest.
    auto cursor_with = [](int colours) {
        support::TestCursor cursor = support::PatternCursor(13, 7, 0, 0);
        const std::vector<uint8_t>& distinct = support::DistinctIndices();
        // Drawn pixels are folded onto the first few entries of the list, and 0 stays transparent.
        // With one colour, p % 1 is 0 for each of them. The indices must differ in colour, because
        // the import gives the lowest index for a colour and the test expects the very same index
        // back.
        for (uint8_t& p : cursor.pixels) {
            if (p != 0) p = distinct[p % colours];
        }
        return cursor;
    };
    struct Case {
        const char* options;
        int colours;
        bool icon, raw;
        int depth;  // as icotool lists it
    };
    // The raw case stores the PNG itself as the payload and is listed with 32 bits. An icon has no
    // hot spot, so 0, 0 is expected for it further down.
    const Case cases[] = {
        {"--cursor -X 4 -Y 6 -b 1", 1, false, false, 1},
        {"--cursor -X 4 -Y 6 -b 4", 15, false, false, 4},
        {"--cursor -X 4 -Y 6 -b 8", 60, false, false, 8},
        {"--cursor -X 4 -Y 6 -b 24", 60, false, false, 24},
        {"--cursor -X 4 -Y 6 -b 32", 60, false, false, 32},
        {"--cursor -X 4 -Y 6", 60, false, true, 32},
        {"--icon -b 32", 60, true, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const support::TestCursor cursor = cursor_with(c.colours);
        const std::string png = made + "/in.png", cur = made + "/out.cur";
        ASSERT_TRUE(support::WriteRgbaPng(png, cursor.width, cursor.height,
                                          support::ExpectedRgba(cursor, palette6)));
        // With -r the PNG is that option's argument; otherwise it is the input file at the end of
        // the command.
        const std::string command = std::string("icotool -c ") + c.options +
                                    (c.raw ? " -r " + png : "") + " -o " + cur +
                                    (c.raw ? "" : " " + png);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // The depth asked for is the one written.
        const std::string list =
            "icotool -l " + cur + " | grep -q -- --bit-depth=" + std::to_string(c.depth) + "' '";
        ASSERT_EQ(std::system(list.c_str()), 0) << list;
        formats::IndexedImage shape;
        std::string reason;
        const Bytes bytes = support::ReadBytes(cur);
        // The name gives no format, so the content alone must decide, for the icon as well as for
        // the cursors.
        ASSERT_EQ(formats::DetectFormat(bytes, "OUT.TXT"), formats::Format::Cur);
        ASSERT_TRUE(formats::ImportCur(bytes, DefaultPalette(), std::nullopt, &shape, &reason))
            << reason;
        EXPECT_EQ(shape.width, cursor.width);
        EXPECT_EQ(shape.height, cursor.height);
        EXPECT_EQ(shape.pixels, cursor.pixels);
        // Trimming removes nothing, since the pattern reaches all four edges, so the hot spot
        // given to icotool comes back as it was.
        EXPECT_EQ(shape.hot_x, c.icon ? 0 : 4);
        EXPECT_EQ(shape.hot_y, c.icon ? 0 : 6);
    }
}

// A cursor of several sizes written by icotool: its twice-enlarged image
// counts as the original, a larger drawing of its own is taken instead.
TEST(FormatsImportTest, OfSeveralSizesTheLargestOriginalIsTaken) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const support::TempDir temp("zuvrol-sizes");
    const std::string& made = temp.path;
    const uint8_t* palette6 = platform::VgaDefaultPalette();
    const support::TestCursor small = support::PatternCursor(10, 10, 0, 0);
    const support::TestCursor other = support::PatternCursor(30, 20, 0, 0);
    // Each pixel of the small cursor becomes a 2 x 2 block: (5, 3) takes (2, 1), offset 12 of the
    // original.
    support::TestCursor twice = small;
    twice.width = twice.height = 20;
    twice.pixels.clear();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            twice.pixels.push_back(small.pixels[size_t(y / 2 * 10 + x / 2)]);
    }
    // The first pair fixes the type of the list. The small cursor is const, so it has to stay
    // first: its pointer type accepts the other two, but not the other way round.
    for (const auto& [name, cursor] :
         {std::pair{"small", &small}, {"twice", &twice}, {"other", &other}}) {
        ASSERT_TRUE(support::WriteRgbaPng(made + "/" + name + ".png", cursor->width, cursor->height,
                                          support::ExpectedRgba(*cursor, palette6)));
    }
    struct Case {
        const char* files;
        const support::TestCursor* expected;
    };
    // In the first case the 20-pixel image is nearer to 32 but counts as the 10-pixel one,
    // although it comes first in the file. In the second, 30 x 20 is not in proportion to either
    // square, so it stands as a size of its own.
    const Case cases[] = {
        {"twice.png small.png", &small},
        {"small.png twice.png other.png", &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const std::string command =
            "cd " + made + " && icotool -c --cursor -X 1 -Y 1 -o out.cur " + c.files;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        formats::IndexedImage shape;
        std::string reason;
        ASSERT_TRUE(formats::ImportCur(support::ReadBytes(made + "/out.cur"), DefaultPalette(),
                                       std::nullopt, &shape, &reason))
            << reason;
        EXPECT_EQ(shape.width, c.expected->width);
        EXPECT_EQ(shape.pixels, c.expected->pixels);
    }
}

TEST(FormatsImportTest, PngsOfOtherLayoutsAndTheFormatsAreRecognisedByContent) {
    struct Case {
        const char* what;
        uint32_t format;
        Bytes pixels;
        Bytes indices;
    };
    // Each entry holds three pixels in the byte order of its format. In BGRA, 170, 0, 0, 255 is
    // blue, index 1, and 0, 0, 170, 255 is red, index 4.
    const Case cases[] = {
        // Grey with alpha: a transparent pixel, white, black.
        {"grey and alpha", PNG_FORMAT_GA, {0, 0, 255, 255, 0, 255}, {0, 15, 16}},
        // No alpha: every pixel drawn.
        {"RGB", PNG_FORMAT_RGB, {0, 0, 0, 255, 85, 85, 0, 0, 170}, {16, 12, 1}},
        {"BGRA", PNG_FORMAT_BGRA, {0, 0, 0, 0, 170, 0, 0, 255, 0, 0, 170, 255}, {0, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = support::EncodePng(3, 1, c.format, c.pixels);
        ASSERT_FALSE(bytes.empty());
        // The misleading name checks that the content outweighs the extension.
        ASSERT_EQ(formats::DetectFormat(bytes, "x.kur"), formats::Format::Png);
        formats::IndexedImage shape;
        std::string reason;
        ASSERT_TRUE(formats::ImportPng(bytes, DefaultPalette(), std::nullopt, &shape, &reason))
            << reason;
        // A leading transparent pixel is trimmed off the shape, so a leading 0 is skipped in the
        // expected indices too; the comparison adds 1 to the start just then.
        EXPECT_EQ(shape.pixels, Bytes(c.indices.begin() + (c.indices[0] == 0), c.indices.end()));
    }
    EXPECT_EQ(formats::DetectFormat(Bytes{'X', 'c', 'u', 'r'}, "a.png"), formats::Format::Xcursor);
    EXPECT_EQ(formats::DetectFormat(Bytes{0, 0, 1, 0}, "a.kur"), formats::Format::Cur);
    // The same five bytes are a .KUR or nothing depending on the name alone, so here the extension
    // decides, in any case of letters.
    EXPECT_EQ(formats::DetectFormat(Bytes{1, 1, 0, 0, 1}, "DIR/A.KuR"), formats::Format::Kur);
    EXPECT_EQ(formats::DetectFormat(Bytes{1, 1, 0, 0, 1}, "a.kur.bak"), std::nullopt);
}

// The process's address space now, in bytes.
size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The figure after the seven characters of the label is in kB; stoull skips the blanks
        // before it and stops at the unit.
        if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
}

// Sizes a file declares but does not hold are refused before anything is
// allocated for them: with only 256 MB of address space to spare, a reader
// that believed the declaration would fail for want of memory instead.
TEST(FormatsImportTest, DeclaredSizesTheFileCannotHoldAllocateNothing) {
    auto u32le = [](Bytes* out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
    };
    Bytes xcursor = {'X', 'c', 'u', 'r'};
    // A file header of 16 bytes with one table entry, which points to an image chunk at offset 28,
    // right behind the table. The chunk declares 32767 x 32767 pixels, about 4 GB at four bytes
    // each, and the file ends with the chunk's header.
    for (uint32_t v : {16u, 0x10000u, 1u, 0xfffd0002u, 1u, 28u, 36u, 0xfffd0002u, 1u, 1u, 32767u,
                       32767u, 0u, 0u, 0u}) {
        u32le(&xcursor, v);
    }
    // A PNG whose text chunk declares 1.9 GB, found by fuzzing, inside a CUR.
    const Bytes cur =
        support::ReadBytes(ZUVROL_SOURCE_DIR "/tests/fixtures/cur/text_chunk_of_2_gb.cur");
    ASSERT_FALSE(cur.empty());
    // The .CUR's directory is 6 bytes and its single entry 16, so the PNG starts at 22. It is read
    // both by itself and inside the .CUR.
    const Bytes png(cur.begin() + 22, cur.end());

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    // The limit covers what is already mapped, so the present size is added to the 256 MB. Only
    // the soft limit is lowered, which lets the process raise it again afterwards.
    tight.rlim_cur = AddressSpace() + (256u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    formats::IndexedImage shape;
    std::string png_reason, cur_reason, xcursor_reason;
    const bool png_read =
        formats::ImportPng(png, DefaultPalette(), std::nullopt, &shape, &png_reason);
    const bool cur_read =
        formats::ImportCur(cur, DefaultPalette(), std::nullopt, &shape, &cur_reason);
    const bool xcursor_read =
        formats::ImportXcursor(xcursor, DefaultPalette(), std::nullopt, &shape, &xcursor_reason);
    // The old limit returns before anything is checked. The results wait in variables until then,
    // so a failing check has memory for its message and no early return leaves the limit in force
    // for later tests.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_FALSE(png_read);
    EXPECT_EQ(png_reason, "the file ends early");
    EXPECT_FALSE(cur_read);
    EXPECT_EQ(cur_reason, "the file ends early");
    EXPECT_FALSE(xcursor_read);
    EXPECT_NE(xcursor_reason.find("needs more pixels than the file holds"), std::string::npos)
        << xcursor_reason;
}

}  // namespace
