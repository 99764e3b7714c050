// The readers' work is bounded by what the image needs, not by what the file
// can make them do: image data that goes on after the last row is not
// inflated to its end. Work is counted (bytes inflated), never timed.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "formats/Cur.h"
#include "formats/Png.h"
#include "support/Cursors.h"
#include "support/Support.h"

namespace {

using support::Bytes;

using support::DefaultPalette;

void PutBe32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(v >> shift));
}

void Chunk(Bytes* png, const char* type, const Bytes& data) {
    PutBe32(png, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png->insert(png->end(), body.begin(), body.end());
    PutBe32(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A PNG of the given header whose image data is raw, compressed as it is.
Bytes PngOf(uint32_t width, uint32_t height, int depth, int colour, int interlace,
            const Bytes& raw) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe32(&header, width);
    PutBe32(&header, height);
    header.insert(header.end(), {uint8_t(depth), uint8_t(colour), 0, 0, uint8_t(interlace)});
    Chunk(&png, "IHDR", header);
    if (colour == 3) Chunk(&png, "PLTE", Bytes(3 * 4, 0x80));
    uLongf size = compressBound(uLong(raw.size()));
    Bytes data(size);
    EXPECT_EQ(compress2(data.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    data.resize(size);
    Chunk(&png, "IDAT", data);
    Chunk(&png, "IEND", {});
    return png;
}

// The rows' bytes of an image: a filter byte (none) and the packed pixels
// per row, per pass of Adam7 when interlaced.
size_t RawSize(uint32_t width, uint32_t height, int pixel_bits, bool interlaced) {
    auto rows = [&](uint32_t columns, uint32_t count) -> size_t {
        return columns == 0 ? 0 : size_t(count) * (1 + (size_t(columns) * pixel_bits + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    size_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        total += rows(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
    }
    return total;
}

// Every layout's image data, exactly as long as its rows, is read: the check
// that stops a stream running past the last row never refuses a sound file.
TEST(FormatsBoundsTest, ImageDataOfEveryLayoutEndingWithItsLastRowIsRead) {
    struct Layout {
        int depth, colour, channels;
    };
    const Layout layouts[] = {{1, 0, 1}, {2, 0, 1},  {4, 3, 1}, {8, 0, 1}, {16, 0, 1},
                              {8, 2, 3}, {16, 2, 3}, {8, 4, 2}, {8, 6, 4}, {16, 6, 4}};
    for (const Layout& l : layouts) {
        for (int interlace : {0, 1}) {
            for (uint32_t side : {1u, 3u, 9u, 48u}) {
                SCOPED_TRACE("depth " + std::to_string(l.depth) + ", colour " +
                             std::to_string(l.colour) + ", interlace " + std::to_string(interlace) +
                             ", side " + std::to_string(side));
                const size_t raw_size = RawSize(side, side, l.depth * l.channels, interlace != 0);
                // Filter bytes 0 and pixels of 1 bits: every index within the palette.
                Bytes raw(raw_size, 0);
                const Bytes png = PngOf(side, side, l.depth, l.colour, interlace, raw);
                formats::RgbaImage image;
                bool has_hot = false;
                std::string reason;
                ASSERT_TRUE(formats::DecodePng(png, 1024, &image, &has_hot, &reason)) << reason;
                EXPECT_EQ(image.width, int(side));
                EXPECT_EQ(formats::PngInflatedBytes(), raw_size);
            }
        }
    }
}

// 16 x 16 pixels followed by 64 MB of zeros in 64 KB of file, as a PNG and
// inside a .CUR: refused after inflating little more than the rows.
TEST(FormatsBoundsTest, ImageDataGoingOnAfterTheLastRowIsRefusedAfterTheRows) {
    const size_t rows = RawSize(16, 16, 32, false);
    for (const char* fixture : {"png/data_after_last_row.png", "cur/png_data_after_last_row.cur"}) {
        SCOPED_TRACE(fixture);
        const Bytes bytes =
            support::ReadBytes(std::string(ZUVROL_SOURCE_DIR "/tests/fixtures/") + fixture);
        ASSERT_GT(bytes.size(), 60000u);
        formats::IndexedImage shape;
        std::string reason;
        const bool is_cur = bytes[0] == 0;
        const bool read =
            is_cur ? formats::ImportCur(bytes, DefaultPalette(), std::nullopt, &shape, &reason)
                   : formats::ImportPng(bytes, DefaultPalette(), std::nullopt, &shape, &reason);
        EXPECT_FALSE(read);
        EXPECT_NE(reason.find("goes on after the last row"), std::string::npos) << reason;
        EXPECT_LE(formats::PngInflatedBytes(), rows + 2 * 4096);
        EXPECT_GT(formats::PngInflatedBytes(), rows);
    }
    // A few bytes too many, as a sloppy encoder pads, are still read.
    Bytes raw(rows + 100, 0);
    formats::RgbaImage image;
    bool has_hot = false;
    std::string reason;
    EXPECT_TRUE(formats::DecodePng(PngOf(16, 16, 8, 6, 0, raw), 1024, &image, &has_hot, &reason))
        << reason;
}

}  // namespace
