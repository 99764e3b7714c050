// zuvrol --convert as a user runs it, each written file checked by a reader
// we did not write: icotool for .CUR, libXcursor for Xcursor files and
// themes, libpng for PNG. Round trips back to .KUR must give the same bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Dac.h"
#include "support/Cursors.h"
#include "support/Support.h"

// Last: X11's headers define short macro names.
#include <X11/Xcursor/Xcursor.h>

namespace {

namespace fs = std::filesystem;
using support::Bytes;
using support::TestCursor;

// One cursor geometry to convert. The hot spot is counted from the drawing's top left pixel, may
// lie outside the drawing, and must fit a signed byte, as the KUR file stores it.
struct ShapeCase {
    const char* name;
    int width, height, hot_x, hot_y;
};
// Sizes from one pixel to the largest, odd ones, and hot spots at the
// corner, inside, above and left of the image, far below and right of it,
// and at the ends of the signed byte.
constexpr ShapeCase kShapes[] = {
    {"one pixel", 1, 1, 0, 0},
    {"largest", 48, 48, 20, 30},
    {"odd, hot above left", 7, 13, -5, -3},
    {"odd, hot far out", 9, 4, 60, 60},
    {"one pixel, hot far out", 1, 1, 60, 60},
    {"byte's ends", 48, 47, -128, 127},
};

// Text for SCOPED_TRACE, so a failure inside the loops over kShapes tells which geometry it came
// from.
std::string CaseText(const ShapeCase& c) {
    std::ostringstream text;
    text << c.name << " (" << c.width << " x " << c.height << ", hot " << c.hot_x << "," << c.hot_y
         << ")";
    return text.str();
}

// Compares two RGBA buffers of four bytes a pixel and stops at the first pixel that differs. An
// ASSERT here returns from this helper alone: the failure is recorded, but the calling test goes
// on to its next check.
void ExpectPixels(const Bytes& actual, const Bytes& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); i += 4) {
        // A transparent pixel's colour carries no meaning.
        if (expected[i + 3] == 0) {
            // Alpha alone is compared here, so a format or reader may leave any colour under a
            // transparent pixel.
            ASSERT_EQ(actual[i + 3], 0) << what << ", pixel " << i / 4;
        } else {
            ASSERT_TRUE(std::equal(&actual[i], &actual[i] + 4, &expected[i]))
                << what << ", pixel " << i / 4;
        }
    }
}

// A cursor too large for the 48 x 48 canvas with its hot spot is refused
// by the square-canvas formats, naming the file and the sizes.
void ExpectNoCanvas(const support::RunResult& run, const std::string& out) {
    // Exit code 1 is the code for a file that cannot be converted; a wrong command line gives 2.
    // The output must not exist either, not even empty.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("larger than the largest canvas, 48 x 48"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(run.Path(out)));
}

// Each shape goes KUR to CUR to KUR. Between the two conversions icotool lists and extracts the
// entries, so a mistake that our writer and reader share would still show up.
TEST(HostConvertTest, CurFilesAreThreeSquareEntriesIcotoolReadsPixelForPixelAndComeBackByteExact) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const uint8_t* palette = platform::VgaDefaultPalette();
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(CaseText(c));
        const TestCursor cursor = support::PatternCursor(c.width, c.height, c.hot_x, c.hot_y);
        const auto run =
            support::RunConvert({"in.kur", "out.cur"}, {{"in.kur", support::KurBytes(cursor)}});
        // The canvas is the square the drawing is placed on together with its hot spot. A size of
        // 0 means that none is large enough, and the converter must then refuse the cursor.
        const int size = support::CanvasFor(cursor);
        if (size == 0) {
            ExpectNoCanvas(run, "out.cur");
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const support::Exported e = support::CanvasGeometry(cursor, size);
        // The listing icotool must print, one line for each entry, smallest first. Its index
        // counts from 1 and so equals the scale: a canvas of 24 gives widths 24, 48 and 72, with
        // the hot spot multiplied likewise. The whole text is compared, so a surplus entry fails
        // too.
        std::string listing;
        for (int scale = 1; scale <= 3; ++scale) {
            listing +=
                "--cursor --index=" + std::to_string(scale) +
                " --width=" + std::to_string(size * scale) +
                " --height=" + std::to_string(size * scale) +
                " --bit-depth=32 --palette-size=0 --hotspot-x=" + std::to_string(e.hot_x * scale) +
                " --hotspot-y=" + std::to_string(e.hot_y * scale) + "\n";
        }
        EXPECT_EQ(support::RunCommand({"icotool", "-l", run.Path("out.cur")}, run.dir).out,
                  listing);
        for (int scale = 1; scale <= 3; ++scale) {
            const std::string png = run.Path("x" + std::to_string(scale) + ".png");
            // Extracts the one entry whose index is this scale into a PNG of its own. The command
            // runs through the shell, and a status of 0 is needed before the PNG is read.
            ASSERT_EQ(std::system(("icotool -x -i " + std::to_string(scale) + " -o " + png + " " +
                                   run.Path("out.cur"))
                                      .c_str()),
                      0);
            const support::PngContents extracted = support::ReadRgbaPng(png);
            EXPECT_EQ(extracted.width, size * scale);
            EXPECT_EQ(extracted.height, size * scale);
            ExpectPixels(extracted.rgba, support::ExpectedRgba(cursor, e, palette, scale),
                         "icotool's pixels at " + std::to_string(scale) + "x");
        }

        // Only the bytes of the CUR are handed to the second conversion. To equal the first KUR,
        // the result must lose the canvas's padding and regain a hot spot that lay outside the
        // drawing.
        const auto back = support::RunConvert(
            {"out.cur", "back.kur"}, {{"out.cur", support::ReadBytes(run.Path("out.cur"))}});
        ASSERT_EQ(back.exit_code, 0) << back.err;
        EXPECT_EQ(support::ReadBytes(back.Path("back.kur")), support::KurBytes(cursor));
    }
}

// PNG needs no square canvas, so every shape must convert here, those with a hot spot at (60, 60)
// included. The upper case OUT.PNG also shows that the extension is matched without regard to
// case.
TEST(HostConvertTest, PngFilesAreRgbaWithTheHotSpotInTextAndComeBackByteExact) {
    const uint8_t* palette = platform::VgaDefaultPalette();
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(CaseText(c));
        const TestCursor cursor = support::PatternCursor(c.width, c.height, c.hot_x, c.hot_y);
        const auto run =
            support::RunConvert({"in.kur", "OUT.PNG"}, {{"in.kur", support::KurBytes(cursor)}});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const support::Exported e = support::ExportedGeometry(cursor);
        const support::PngContents png = support::ReadRgbaPng(run.Path("OUT.PNG"));
        EXPECT_EQ(png.width, e.width);
        EXPECT_EQ(png.height, e.height);
        // A PNG has no field for a hot spot, so it travels as two decimal texts, counted from the
        // corner of the padded picture and not from the drawing's.
        EXPECT_EQ(png.text.at("x_hot"), std::to_string(e.hot_x));
        EXPECT_EQ(png.text.at("y_hot"), std::to_string(e.hot_y));
        ExpectPixels(png.rgba, support::ExpectedRgba(cursor, palette), "libpng's pixels");

        const auto back = support::RunConvert(
            {"in.png", "back.kur"}, {{"in.png", support::ReadBytes(run.Path("OUT.PNG"))}});
        ASSERT_EQ(back.exit_code, 0) << back.err;
        EXPECT_EQ(support::ReadBytes(back.Path("back.kur")), support::KurBytes(cursor));
    }
}

// The output name has no extension, so --format must name the format. On the way back the input is
// called just "in", and the reader has to know the file by its content.
TEST(HostConvertTest, XcursorFilesHoldTheCanvasAtThreeSizesForLibXcursorAndComeBackByteExact) {
    const uint8_t* palette = platform::VgaDefaultPalette();
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(CaseText(c));
        const TestCursor cursor = support::PatternCursor(c.width, c.height, c.hot_x, c.hot_y);
        const auto run = support::RunConvert({"in.kur", "out", "--format", "xcursor"},
                                             {{"in.kur", support::KurBytes(cursor)}});
        const int size = support::CanvasFor(cursor);
        if (size == 0) {
            ExpectNoCanvas(run, "out");
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const support::Exported e = support::CanvasGeometry(cursor, size);
        // The test owns the loaded images until XcursorImagesDestroy below, which is why they are
        // released before the second conversion and its assertions.
        XcursorImages* images = XcursorFilenameLoadAllImages(run.Path("out").c_str());
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->nimage, 3);
        for (int scale = 1; scale <= 3; ++scale) {
            // The images are taken in file order, so the scales must be stored from the smallest
            // up.
            const XcursorImage& image = *images->images[scale - 1];
            EXPECT_EQ(int(image.width), size * scale);
            EXPECT_EQ(int(image.height), size * scale);
            EXPECT_EQ(int(image.size), size * scale);
            EXPECT_EQ(int(image.xhot), e.hot_x * scale);
            EXPECT_EQ(int(image.yhot), e.hot_y * scale);
            Bytes rgba;
            for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
                // An Xcursor pixel is one 32-bit word with alpha on top, then red, green and blue:
                // 0xFF102030 becomes the bytes 10 20 30 FF. The colours are copied without undoing
                // premultiplied alpha, which changes nothing at alpha 255 and does not matter at
                // alpha 0.
                const XcursorPixel p = image.pixels[i];
                rgba.insert(rgba.end(),
                            {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
            }
            ExpectPixels(rgba, support::ExpectedRgba(cursor, e, palette, scale),
                         "libXcursor's pixels at " + std::to_string(scale) + "x");
        }
        XcursorImagesDestroy(images);

        const auto back =
            support::RunConvert({"in", "back.kur"}, {{"in", support::ReadBytes(run.Path("out"))}});
        ASSERT_EQ(back.exit_code, 0) << back.err;
        EXPECT_EQ(support::ReadBytes(back.Path("back.kur")), support::KurBytes(cursor));
    }
}

// No canvas limit applies to this format: every shape must convert, even those the CUR and Xcursor
// tests expect to be refused. The file's frame is checked only by the round trip.
TEST(HostConvertTest, AniFilesComeBackByteExact) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        const TestCursor cursor = support::PatternCursor(c.width, c.height, c.hot_x, c.hot_y);
        const auto run =
            support::RunConvert({"in.kur", "OUT.ANI"}, {{"in.kur", support::KurBytes(cursor)}});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Bytes ani = support::ReadBytes(run.Path("OUT.ANI"));
        // The two tags below are cut from the first 12 bytes, so the length is asserted first. A
        // RIFF file has its tag at 0, its length at 4 and its form type at 8.
        ASSERT_GE(ani.size(), 12u);
        EXPECT_EQ(std::string(ani.begin(), ani.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(ani.begin() + 8, ani.begin() + 12), "ACON");
        const auto back = support::RunConvert({"in.ani", "back.kur"}, {{"in.ani", ani}});
        ASSERT_EQ(back.exit_code, 0) << back.err;
        EXPECT_EQ(support::ReadBytes(back.Path("back.kur")), support::KurBytes(cursor));
    }
}

// Exact bytes are used here in place of the support helpers' expectations, so the palette's
// scaling and the KUR layout are each pinned by numbers.
TEST(HostConvertTest, APaletteFileGivesTheColoursAndTheHotSpotOptionReplacesTheFilesOne) {
    // A palette holds 256 colours of three components, 768 bytes. Each component runs from 0 to
    // 63, so colour n starts at byte 3 * n.
    Bytes pal(800, 0);  // longer than 768: the rest is not read
    pal[3 * 15] = 10, pal[3 * 15 + 1] = 20, pal[3 * 15 + 2] = 63;  // index 15
    pal[3 * 7] = 1;
    // Two pixels side by side, of colours 15 and 7, with the hot spot on the first. The option
    // must override that (0, 0).
    const TestCursor cursor{2, 1, 0, 0, {15, 7}};
    const auto run =
        support::RunConvert({"in.kur", "out.png", "--palette", "my.pal", "--hotspot", "-3,5"},
                            {{"in.kur", support::KurBytes(cursor)}, {"my.pal", pal}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const support::PngContents png = support::ReadRgbaPng(run.Path("out.png"));
    // Hot spot (-3, 5): three columns padded on the left, five rows below.
    ASSERT_EQ(png.width, 5);
    ASSERT_EQ(png.height, 6);
    // Three padding pixels of four bytes come first, so the drawing starts at byte 12 of the top
    // row. Six-bit components widen to eight bits with their top bits repeated below: 20 gives 80
    // + 1 = 81, 10 gives 40, 63 gives 255 and 1 gives 4.
    EXPECT_EQ(Bytes(png.rgba.begin() + 12, png.rgba.begin() + 20),
              (Bytes{40, 81, 255, 255, 4, 0, 0, 255}));
    EXPECT_EQ(png.text.at("x_hot"), "0");
    EXPECT_EQ(png.text.at("y_hot"), "5");
    // Read back with the same palette, the colours find their indices again.
    const auto back =
        support::RunConvert({"in.png", "back.kur", "--palette", "my.pal"},
                            {{"in.png", support::ReadBytes(run.Path("out.png"))}, {"my.pal", pal}});
    ASSERT_EQ(back.exit_code, 0) << back.err;
    // The KUR layout byte by byte: width 2, height 1, hot x as a signed byte (0xFD is -3), hot y
    // 5, then one colour index for each pixel. The padding has been trimmed and the hot spot moved
    // back by three columns.
    EXPECT_EQ(support::ReadBytes(back.Path("back.kur")), (Bytes{2, 1, 0xFD, 5, 15, 7}));
}

// Builds a PNG file chunk by chunk, so a test can declare what it likes.
struct PngBuilder {
    // Starts with the eight-byte PNG signature, so chunks can be appended straight away. The
    // methods add to it in call order, and nothing checks that the chunks agree with each other.
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its numbers with the highest byte first, unlike the formats built with Le below.
    void Put32(Bytes* out, uint32_t v) {
        out->insert(out->end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    // Appends a chunk as length, type, data and CRC. The length counts the data alone, while the
    // CRC covers type and data, so both are needed in one buffer. The type must have four
    // characters.
    void Chunk(const char* type, const Bytes& data) {
        Put32(&bytes, uint32_t(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        bytes.insert(bytes.end(), body.begin(), body.end());
        Put32(&bytes, uint32_t(crc32(0, body.data(), uInt(body.size()))));
    }
    void Header(uint32_t width, uint32_t height) {
        Bytes data;
        Put32(&data, width);
        Put32(&data, height);
        // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter
        // methods and no interlacing. With the two sizes this makes the 13 bytes an IHDR must
        // have.
        data.insert(data.end(), {8, 6, 0, 0, 0});
        Chunk("IHDR", data);
    }
    // Compressed zeros: a small chunk that inflates to `size` bytes.
    void Zeros(size_t size) {
        // The buffer is first made as large as zlib could need, then cut to what it used. The size
        // is independent of what Header declared, so a picture can promise far more than its data
        // gives.
        Bytes zeros(size, 0), packed(compressBound(uLong(size)));
        uLongf packed_size = uLongf(packed.size());
        compress2(packed.data(), &packed_size, zeros.data(), uLong(size), 9);
        packed.resize(packed_size);
        Chunk("IDAT", packed);
    }
};

// Encodes a well-formed picture of four bytes a pixel, for the cases where the drawing and not the
// file is at fault.
Bytes RgbaPng(int width, int height, const Bytes& rgba) {
    return support::EncodePng(width, height, PNG_FORMAT_RGBA, rgba);
}

// Lays out each value in bytes_each bytes, lowest first, as CUR, Xcursor and RIFF store numbers.
// Le({0, 2, 1}, 2) gives 00 00 02 00 01 00, the header of a CUR with one image.
Bytes Le(std::initializer_list<uint32_t> values, int bytes_each) {
    Bytes out;
    for (uint32_t v : values) {
        for (int i = 0; i < bytes_each; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    return out;
}
// Joins the parts in order into a new buffer, so that a file can be written down as one
// expression.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A file the converter must refuse. The name is the one it gets on disk and the one the message
// has to mention; what is only labels the case in the test's output.
struct BadInput {
    const char* what;
    std::string name;
    Bytes bytes;
    const char* reason;  // a part of the message
};

// Builds the refused files. Good CUR, Xcursor and PNG files are first made by the converter
// itself, then damaged in one place each; the others are put together by hand. Where possible the
// rest of a file stays valid, so that the expected reason is the one that applies.
std::vector<BadInput> BadInputs() {
    const TestCursor small = support::PatternCursor(5, 4, 1, 1);
    Bytes cur, xcursor, png;
    {
        const auto run =
            support::RunConvert({"in.kur", "out.cur"}, {{"in.kur", support::KurBytes(small)}});
        // Its first entry alone: the cases below damage a file of one entry.
        const Bytes three = support::ReadBytes(run.Path("out.cur"));
        // The first directory entry starts at byte 6, with the payload's length at 14 and its
        // offset at 18. The low 16 bits of each are enough for a cursor this small.
        const size_t size = three[14] | three[15] << 8, at = three[18] | three[19] << 8;
        // The result is a header of 6 bytes counting one image, an entry of 16 whose offset is
        // rewritten to 22, and the payload from byte 22 to the end. The offsets 18 and 22 used
        // further down depend on this layout.
        cur = Cat(
            {Le({0, 2, 1}, 2), Bytes(three.begin() + 6, three.begin() + 18), Le({22}, 4),
             Bytes(three.begin() + std::ptrdiff_t(at), three.begin() + std::ptrdiff_t(at + size))});
        const auto x = support::RunConvert({"in.kur", "out", "--format", "xcursor"},
                                           {{"in.kur", support::KurBytes(small)}});
        xcursor = support::ReadBytes(x.Path("out"));
        const auto p =
            support::RunConvert({"in.kur", "out.png"}, {{"in.kur", support::KurBytes(small)}});
        png = support::ReadBytes(p.Path("out.png"));
    }
    std::vector<BadInput> cases;
    cases.push_back({"a PNG cut in half", "in.png",
                     Bytes(png.begin(), png.begin() + png.size() / 2), "ends early"});
    PngBuilder huge;
    // At four bytes a pixel this would take about 17 GB, while the chunk inflates to 1 MB. The
    // message must quote the declared size.
    huge.Header(65535, 65535);
    huge.Zeros(1 << 20);
    huge.Chunk("IEND", {});
    cases.push_back({"a PNG declaring 65535 x 65535", "in.png", huge.bytes, "65535 x 65535"});
    PngBuilder bomb;
    // Here the declared size is plausible for a picture, 15 million pixels, but over the limit of
    // 1024 on a side.
    bomb.Header(5000, 3000);
    bomb.Zeros(4 << 20);
    bomb.Chunk("IEND", {});
    cases.push_back({"a PNG bomb", "bomb.png", bomb.bytes, "larger than 1024 x 1024"});
    PngBuilder bad_crc;
    bad_crc.Header(4, 4);
    // The IHDR data ends at byte 28 (8 for the signature, 8 for length and type, 13 of data), so
    // byte 30 is in its CRC. The sizes stay valid and only the checksum is wrong.
    bad_crc.bytes[30] ^= 1;
    cases.push_back({"a PNG with a damaged header", "in.png", bad_crc.bytes, "CRC"});
    // Found by fuzzing: libpng took the length of a text chunk at its word.
    PngBuilder text;
    text.Header(4, 2);
    // The length is written by hand because Chunk would give the true one. It claims 0x73360100
    // bytes, and only seven bytes of data follow the type.
    text.Put32(&text.bytes, 0x73360100);
    text.bytes.insert(text.bytes.end(), {'t', 'E', 'X', 't', 'x', '_', 'h', 'o', 't', 0, '1'});
    cases.push_back({"a PNG text chunk declaring 1.9 GB", "in.png", text.bytes, "ends early"});
    cases.push_back(
        {"the same inside a CUR", "in.cur",
         support::ReadBytes(ZUVROL_SOURCE_DIR "/tests/fixtures/cur/text_chunk_of_2_gb.cur"),
         "ends early"});
    Bytes wide(60 * 2 * 4, 255);  // 60 x 2 opaque white
    cases.push_back({"a drawing wider than 48", "wide.png", RgbaPng(60, 2, wide), "48 x 48"});
    // All 36 bytes are zero, so each of the nine pixels is transparent and no drawing is left to
    // trim to.
    cases.push_back({"nothing drawn", "clear.png", RgbaPng(3, 3, Bytes(36, 0)), "no visible"});

    cases.push_back({"a CUR without entries", "in.cur", Le({0, 2, 0}, 2), "no image"});
    // Six bytes of header and only six of the entry's sixteen.
    cases.push_back({"a CUR cut inside its directory", "in.cur",
                     Bytes(cur.begin(), cur.begin() + 12), "directory"});
    // The offset goes from 22 to 255 while the length stays the same. The payload used to end
    // exactly where the file does, so it would now end 233 bytes beyond it.
    Bytes past = cur;
    past[18] = 0xFF;  // the payload's offset far past the end
    cases.push_back({"a CUR whose offset lies past the end", "in.cur", past, "outside the file"});
    cases.push_back({"a CUR cut inside its pixels", "in.cur", Bytes(cur.begin(), cur.end() - 40),
                     "outside the file"});
    // The bitmap header starts at byte 22 and has its height at byte 8. A cursor's bitmap counts
    // the colour rows and the mask rows together, so 0xFFFE, 65534, means 32767 rows.
    Bytes tall = cur;
    tall[22 + 8] = 0xFE, tall[22 + 9] = 0xFF;  // twice 32767 rows in the bitmap header
    cases.push_back({"a CUR bitmap declaring 32767 rows", "in.cur", tall, "declared size"});
    // All 2000 entries of 16 bytes are really there, so the file cannot be refused as cut short;
    // the count itself must be the reason.
    const Bytes many = Cat({Le({0, 2, 2000}, 2), Bytes(2000 * 16, 0)});
    cases.push_back({"a CUR declaring 2000 images", "in.cur", many, "2000 images"});
    // With two entries the directory ends at 6 + 2 * 16 = 38, where the payload now starts. Both
    // offsets, at 18 in the first entry and 34 in the second, need only their low byte changed
    // from 22.
    Bytes twice =
        Cat({Le({0, 2, 2}, 2), Bytes(cur.begin() + 6, cur.begin() + 22),
             Bytes(cur.begin() + 6, cur.begin() + 22), Bytes(cur.begin() + 22, cur.end())});
    twice[18] = twice[34] = 38;  // both entries at the one payload
    cases.push_back({"CUR entries sharing their data", "in.cur", twice, "overlap"});

    // A table of three entries of 12 bytes after the 16-byte header ends at byte 52, so 40 bytes
    // stop inside it.
    cases.push_back({"an Xcursor file cut short", "in.xcur",
                     Bytes(xcursor.begin(), xcursor.begin() + 40), "past the end"});
    // The header and one table entry take 16 + 12 bytes, hence the position 28. The image chunk
    // there has its full 36-byte header but no pixel, so its size has to be judged before pixels
    // are read or room is made for them.
    const Bytes declared =
        Cat({Bytes{'X', 'c', 'u', 'r'}, Le({16, 0x10000, 1}, 4), Le({0xfffd0002, 1, 28}, 4),
             Le({36, 0xfffd0002, 1, 1, 32767, 32767, 0, 0, 0}, 4)});
    cases.push_back(
        {"an Xcursor image declaring 32767 x 32767", "in.xcur", declared, "32767 x 32767"});
    // The count is 2^31 - 1. Entries of 12 bytes would need about 25.8 GB, and the product does
    // not fit 32 bits, so the count cannot be multiplied carelessly before it is compared with the
    // file's length.
    const Bytes toc = Cat({Bytes{'X', 'c', 'u', 'r'}, Le({16, 0x10000, 0x7FFFFFFF}, 4)});
    cases.push_back({"an Xcursor table of 2^31 entries", "in.xcur", toc, "table of contents"});
    Bytes crowd = Cat({Bytes{'X', 'c', 'u', 'r'}, Le({16, 0x10000, 513}, 4)});
    // The chunks follow the table, the first at 16 + 513 * 12 = 6172. Each takes 40 bytes, a
    // header of 36 and one pixel, so chunk i starts i * 40 further on. Everything is consistent,
    // and only the count, one over 512, is wrong.
    const uint32_t first_chunk = 16 + 513 * 12;
    for (uint32_t i = 0; i < 513; ++i) {
        crowd = Cat({crowd, Le({0xfffd0002, 1, first_chunk + i * 40}, 4)});
    }
    for (uint32_t i = 0; i < 513; ++i) {
        crowd = Cat({crowd, Le({36, 0xfffd0002, 1, 1, 1, 1, 0, 0, 0, 0xFFFFFFFF}, 4)});
    }
    cases.push_back({"an Xcursor file of 513 images", "in.xcur", crowd, "more than 512 images"});
    cases.push_back({"an Xcursor file without images", "in.xcur",
                     Cat({Bytes{'X', 'c', 'u', 'r'}, Le({16, 0x10000, 0}, 4)}), "no image"});

    // All 49 pixels are present, so the width is the only thing wrong. The next case is the
    // reverse: an allowed 3 x 3 with two of its nine pixels.
    cases.push_back({"a KUR 49 wide", "in.kur", Cat({Bytes{49, 1, 0, 0}, Bytes(49, 1)}), "49 x 1"});
    cases.push_back({"a KUR cut inside its pixels", "in.kur", Bytes{3, 3, 0, 0, 1, 2}, "pixels"});
    cases.push_back({"something else", "in.bin", Bytes{'G', 'I', 'F', '8'}, "not a PNG"});

    // Animated cursors: a RIFF ACON around the one-entry .CUR above.
    auto chunk = [](const char* id, const Bytes& data) {
        // A RIFF chunk is its id, its length and its data. Data of odd length gets a zero byte
        // behind it so the next chunk starts at an even place; that byte is not counted in the
        // length.
        Bytes out = Cat({Bytes(id, id + 4), Le({uint32_t(data.size())}, 4), data});
        if (data.size() % 2 != 0) out.push_back(0);
        return out;
    };
    auto ani = [&](const Bytes& anih, const Bytes& more, const Bytes& frames) {
        // Puts the pieces in file order: the header, then an optional chunk such as "seq " or
        // "rate", then the list of frames. The lengths of the outer chunks follow from the inner
        // ones, so they are right unless a case cuts the file later.
        return chunk("RIFF", Cat({Bytes{'A', 'C', 'O', 'N'}, chunk("anih", anih), more,
                                  chunk("LIST", Cat({Bytes{'f', 'r', 'a', 'm'}, frames}))}));
    };
    const Bytes icon = chunk("icon", cur);
    // The nine numbers of the header are its own length 36, the frames, the steps, four zeros, the
    // default delay in sixtieths of a second and the flags. Flag 1 says that frames are icon or
    // cursor files; 2 is added when a sequence is given.
    cases.push_back({"an ANI of no frame", "in.ani",
                     ani(Le({36, 0, 0, 0, 0, 0, 0, 6, 1}, 4), {}, {}), "no frame"});
    // Two steps over a single frame. Frames count from 0, so the second step's 1 names a frame
    // that is not there.
    cases.push_back({"an ANI step past its frames", "in.ani",
                     ani(Le({36, 1, 2, 0, 0, 0, 0, 6, 3}, 4), chunk("seq ", Le({0, 1}, 4)), icon),
                     "names frame 1 of 1"});
    // The rate chunk gives each step its own delay, and its 0 takes the place of the valid default
    // of 6.
    cases.push_back({"an ANI rate of 0", "in.ani",
                     ani(Le({36, 1, 1, 0, 0, 0, 0, 6, 1}, 4), chunk("rate", Le({0}, 4)), icon),
                     "delay of 0"});
    // The icon sits one level too deep, in a second frame list inside the first.
    cases.push_back({"an ANI list in its frame list", "in.ani",
                     ani(Le({36, 1, 1, 0, 0, 0, 0, 6, 1}, 4), {},
                         chunk("LIST", Cat({Bytes{'f', 'r', 'a', 'm'}, icon}))),
                     "deeper"});
    Bytes cut = ani(Le({36, 1, 1, 0, 0, 0, 0, 6, 1}, 4), {}, icon);
    // The lengths were written before the cut, so the outer chunk now claims ten bytes more than
    // the file has.
    cut.resize(cut.size() - 10);
    cases.push_back({"an ANI cut short", "in.ani", cut, "past the end"});
    return cases;
}

// Every bad file is tried with four output formats, since the refusal must come from reading and
// not depend on what would be written.
TEST(HostConvertTest, BadInputIsOneLineNamingTheFileExitCode1AndNoOutput) {
    for (const BadInput& input : BadInputs()) {
        SCOPED_TRACE(input.what);
        for (const char* out : {"out.cur", "out.png", "out.kur", "out.ani"}) {
            const auto run = support::RunConvert({input.name, out}, {{input.name, input.bytes}});
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_EQ(run.err.find(input.name), 8u) << run.err;  // after "zuvrol: "
            EXPECT_NE(run.err.find(input.reason), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            // The directory must hold the input alone: no output, and no temporary file left
            // behind.
            EXPECT_EQ(support::DirectoryNames(run.dir), (std::vector<std::string>{input.name}));
        }
    }
}

TEST(HostConvertTest, AFailedConversionLeavesTheFileThatWasThere) {
    const Bytes old = {1, 2, 3};
    for (const char* out : {"old.cur", "old.png", "old.kur"}) {
        // The bad KUR declares a width and height of 0. Each output name already exists, so a
        // writer that opened it before the input was checked would have emptied it.
        const auto run =
            support::RunConvert({"bad.kur", out}, {{"bad.kur", {0, 0, 0, 0}}, {out, old}});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(support::ReadBytes(run.Path(out)), old);
        EXPECT_EQ(support::DirectoryNames(run.dir).size(), 2u) << "a temporary file was left";
    }
    // A good conversion replaces it.
    const auto run =
        support::RunConvert({"in.kur", "old.kur"}, {{"in.kur", {1, 1, 0, 0, 9}}, {"old.kur", old}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(support::ReadBytes(run.Path("old.kur")), (Bytes{1, 1, 0, 0, 9}));
}

// Killed at any step of writing OUT, the file there is the old one whole or
// the new one whole.
TEST(HostConvertTest, KilledWhileWritingTheOutputLeavesTheOldOrTheNewFileWhole) {
    // The old file and the new one differ in size, hot spot and pixels, so a mixture could equal
    // neither. The new one is the input with the hot spot from the option.
    const Bytes old = {1, 1, 0, 0, 7};
    const Bytes fresh = {2, 1, 1, 0, 9, 10};
    const char* const steps[] = {"create", "write", "flush", "close", "rename", "directory-flush"};
    // The steps are in the order the writer takes them, and the variable makes the program kill
    // itself just before the named one.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(steps[step]);
        const auto run =
            support::RunConvert({"in.kur", "out.kur", "--hotspot", "1,0"},
                                {{"in.kur", {2, 1, 0, 0, 9, 10}}, {"out.kur", old}},
                                {"ZUVROL_TEST_KILL_BEFORE=" + std::string(steps[step])});
        // Without this check a run that never reached the step would go unnoticed: for the last
        // step it would leave the same new file.
        EXPECT_EQ(run.signal, SIGKILL);
        // Until the rename, step 4, has happened the old file is still under the name. Only a kill
        // before the directory's flush comes after it and finds the new bytes.
        EXPECT_EQ(support::ReadBytes(run.Path("out.kur")), step <= 4 ? old : fresh);
    }
}

// Code 2 is for a command line that makes no sense in itself, code 1 for one that is well formed
// but fails on a file.
TEST(HostConvertTest, UsageErrorsExitWith2AndAnUnwritableOutputWith1) {
    const Bytes kur = {1, 1, 0, 0, 9};
    struct Usage {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // 128 and -129 are the first values outside the signed byte on either side. The short palette
    // has 767 bytes, one less than needed, and the message must name the palette and not the
    // cursor.
    const Usage cases[] = {
        {{"in.kur", "out.cur", "--hotspot", "1"}, 2, "--hotspot"},
        {{"in.kur", "out.cur", "--hotspot", "1,2,3"}, 2, "--hotspot"},
        {{"in.kur", "out.cur", "--hotspot", "128,0"}, 2, "--hotspot"},
        {{"in.kur", "out.cur", "--hotspot", "0,-129"}, 2, "--hotspot"},
        {{"in.kur", "out.cur", "--hotspot", "a,b"}, 2, "--hotspot"},
        {{"in.kur", "out.cur", "--format", "bmp"}, 2, "bmp"},
        {{"in.kur", "out.bmp"}, 2, "out.bmp"},
        {{"in.kur"}, 2, "OUT"},
        {{"in.kur", "out.cur", "--headless"}, 2, "--headless"},
        {{"in.kur", "missing/out.cur"}, 1, "missing/out.cur"},
        {{"absent.kur", "out.cur"}, 1, "absent.kur"},
        {{"in.kur", "out.cur", "--palette", "short.pal"}, 1, "short.pal"},
    };
    for (const Usage& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        const auto run =
            support::RunConvert(c.args, {{"in.kur", kur}, {"short.pal", Bytes(767, 0)}});
        EXPECT_EQ(run.exit_code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(run.Path("out.cur")));
    }
    // No configuration is read or written, and no machine's files appear.
    const auto run = support::RunConvert({"in.kur", "out.kur"}, {{"in.kur", kur}});
    EXPECT_EQ(support::DirectoryNames(run.dir), (std::vector<std::string>{"in.kur", "out.kur"}));
}

// An Xcursor file of two different drawings, a 3 x 3 white square at
// nominal size 24 and a 5 x 5 one at 32, laid out as the format's
// documentation gives it (a header, a table of contents, image chunks).
Bytes TwoSizeXcursor() {
    Bytes bytes;
    // Xcursor numbers are stored with the lowest byte first.
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t kImageType = 0xFFFD0002u;
    const int sides[2] = {3, 5}, nominal[2] = {24, 32};
    bytes = {'X', 'c', 'u', 'r'};
    put32(16);
    put32(0x10000);
    put32(2);
    // The first image follows the header and two table entries, at 16 + 24 = 40. It takes 36 bytes
    // of header and 9 pixels of 4, so the second starts at 112. The loops must write the chunks in
    // the table's order for these positions to hold.
    uint32_t position = 16 + 2 * 12;
    for (int i = 0; i < 2; ++i) {
        put32(kImageType);
        put32(uint32_t(nominal[i]));
        put32(position);
        position += 36 + 4 * uint32_t(sides[i] * sides[i]);
    }
    for (int i = 0; i < 2; ++i) {
        // Nine words, 36 bytes as the first one says: type, nominal size and version, then width,
        // height, hot spot and delay.
        for (const uint32_t v : {36u, kImageType, uint32_t(nominal[i]), 1u, uint32_t(sides[i]),
                                 uint32_t(sides[i]), 0u, 0u, 0u}) {
            put32(v);
        }
        for (int p = 0; p < sides[i] * sides[i]; ++p) put32(0xFFFFFFFFu);
    }
    return bytes;
}

// The two drawings differ in side, so the KUR's width tells which one was taken. The nominal size
// decides, not the pixels: both drawings are far smaller than any size asked for.
TEST(HostConvertTest, AnImportTakesTheSizeNearestToSizeOr32) {
    const Bytes in = TwoSizeXcursor();
    ASSERT_FALSE(in.empty());
    struct Case {
        std::vector<std::string> size_args;
        uint8_t side;
    };
    // Without the option 32 is wanted, and that size exists. For 48 there is no exact match; 32 is
    // 16 away and 24 is 24 away, so the 5 x 5 drawing wins.
    for (const Case& c : {Case{{}, 5}, Case{{"--size", "24"}, 3}, Case{{"--size", "32"}, 5},
                          Case{{"--size", "48"}, 5}}) {
        std::vector<std::string> args = {"IN.xcur", "OUT.KUR"};
        args.insert(args.end(), c.size_args.begin(), c.size_args.end());
        const support::RunResult run = support::RunConvert(args, {{"IN.xcur", in}});
        SCOPED_TRACE(c.size_args.empty() ? "no --size" : c.size_args[1]);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Bytes kur = support::ReadBytes(run.Path("OUT.KUR"));
        ASSERT_GE(kur.size(), 2u);
        EXPECT_EQ(kur[0], c.side);
        EXPECT_EQ(kur[1], c.side);
    }
}

TEST(HostConvertTest, ThemesResolveEveryNameAndAliasThroughLibXcursor) {
    // libXcursor reads XCURSOR_PATH once per process.
    const support::TempDir temp("zuvrol-themes");
    const std::string& made = temp.path;
    // This must come before the first lookup by theme in this process; the Xcursor test above
    // loads by file name, which does not use the path. With only the temporary directory on it, no
    // installed theme can answer for a name that ours lacks.
    setenv("XCURSOR_PATH", made.c_str(), 1);
    const TestCursor arrow = support::PatternCursor(12, 19, 0, 0);
    const TestCursor hand = support::PatternCursor(16, 16, 5, 0);
    const TestCursor watch = support::PatternCursor(9, 9, 4, 4);
    // The callback fills the run's own directory before the program starts, while the theme is
    // written to the temporary one. The inputs are named by alias and in mixed case, and notes.txt
    // must be passed over.
    const auto run = support::RunExecutable(
        {"--convert", "in", made + "/Mine", "--format", "theme"}, {}, [&](const std::string& dir) {
            fs::create_directory(dir + "/in");
            support::WriteBytes(dir + "/in/left_ptr.kur", support::KurBytes(arrow));
            support::WriteBytes(dir + "/in/hand2.KUR", support::KurBytes(hand));
            support::WriteBytes(dir + "/in/Watch.Kur", support::KurBytes(watch));
            support::WriteBytes(dir + "/in/notes.txt", {'x'});
        });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(support::ReadBytes(made + "/Mine/index.theme").size() > 0, true);
    EXPECT_NE(support::RunCommand({"cat", made + "/Mine/index.theme"}, made)
                  .out.find("[Icon Theme]\nName=Mine\n"),
              std::string::npos);
    struct Lookup {
        const char* name;
        const TestCursor* cursor;
    };
    // Three files must answer to eight names: the alias a file was given, the role's CSS name and
    // further aliases, all leading to the same cursor.
    const Lookup lookups[] = {
        {"left_ptr", &arrow}, {"default", &arrow}, {"arrow", &arrow}, {"top_left_arrow", &arrow},
        {"hand2", &hand},     {"pointer", &hand},  {"watch", &watch}, {"wait", &watch},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        const int size = support::CanvasFor(*lookup.cursor);
        const support::Exported e = support::CanvasGeometry(*lookup.cursor, size);
        // Asking for the canvas size selects the unscaled image, so width and hot spot can be
        // compared without a factor. The caller owns the image and destroys it.
        XcursorImage* image = XcursorLibraryLoadImage(lookup.name, "Mine", size);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(int(image->width), size);
        EXPECT_EQ(int(image->xhot), e.hot_x);
        EXPECT_EQ(int(image->yhot), e.hot_y);
        XcursorImageDestroy(image);
    }
    // A file that is not a cursor must leave no name in the theme.
    EXPECT_EQ(XcursorLibraryLoadImage("notes", "Mine", 16), nullptr);

    // One cursor makes a theme of left_ptr, replacing the theme that was
    // there; a directory that is not a theme is never replaced.
    const auto again = support::RunConvert({"w.kur", made + "/Mine", "--format", "theme"},
                                           {{"w.kur", support::KurBytes(watch)}});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // The hand of the first theme is gone, so the directory was replaced as a whole and not merged
    // with the new files.
    EXPECT_FALSE(fs::exists(made + "/Mine/cursors/hand2"));
    XcursorImage* image = XcursorLibraryLoadImage("default", "Mine", 24);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 24u);
    XcursorImageDestroy(image);
    EXPECT_EQ(support::DirectoryNames(made).size(), 1u)
        << "the old theme or a temporary directory was left";
    // Even an empty directory is refused, since nothing in it marks it as a theme.
    fs::create_directory(made + "/Other");
    const auto refused = support::RunConvert({"w.kur", made + "/Other", "--format", "theme"},
                                             {{"w.kur", support::KurBytes(watch)}});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("not a cursor theme"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_empty(made + "/Other"));

    // A directory without cursors, or with two of one name, makes no theme.
    const auto broken = support::RunExecutable(
        {"--convert", "none", made + "/None", "--format", "theme"}, {},
        [&](const std::string& dir) {
            // Both inputs are prepared at once because the second run below reuses this directory.
            // The two names in "twice" differ only in case, so they are separate files but mean
            // the same role.
            fs::create_directory(dir + "/none");
            fs::create_directory(dir + "/twice");
            support::WriteBytes(dir + "/twice/Default.kur", support::KurBytes(arrow));
            support::WriteBytes(dir + "/twice/DEFAULT.KUR", support::KurBytes(arrow));
        });
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_NE(broken.err.find("holds no file named for a pointer role"), std::string::npos)
        << broken.err;
    const auto twice = support::RunExecutableAgain(
        broken, {"--convert", "twice", made + "/Twice", "--format", "theme"}, {});
    EXPECT_EQ(twice.exit_code, 1);
    EXPECT_NE(twice.err.find("a second file for the role default"), std::string::npos) << twice.err;
    // Neither None nor Twice may appear, so both refusals must leave nothing at the destination.
    EXPECT_EQ(support::DirectoryNames(made), (std::vector<std::string>{"Mine", "Other"}));
}

}  // namespace
