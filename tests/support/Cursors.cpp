/*
 * Builds test cursors and works out the pixels an exported image of them must hold, next to small
 * PNG and byte-file helpers. A TestCursor goes through ExportedGeometry, and for square canvases
 * on through CanvasGeometry, to give an Exported record; ExpectedRgba then paints the image from
 * that record, pixel by pixel. Images are written with libpng's simplified calls but read with its
 * low-level ones, which also give access to the text chunks. The only shared state is the list of
 * distinct palette indices, computed once on first use.
 */
#include "tests/support/Cursors.h"

#include <gtest/gtest.h>
#include <png.h>
#include <setjmp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/Dac.h"

namespace support {
namespace {

// Widens a six-bit level by repeating its top bits at the bottom, so the full range is reached: 0
// stays 0, 32 becomes 130 and 63 becomes 255. Expects v in 0..63.
uint8_t Eight(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// The high-level reader keeps no text, so the chunks are read the long way.
bool ReadPngInto(std::FILE* file, PngContents* contents) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a fatal error by jumping back here. Keep
    // objects with destructors out of the code below, as the jump would skip them; png and info
    // are not reassigned after this point, so they are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // The transforms turn palette, grey and 16-bit images into 8-bit RGB or RGBA, so the loop
    // below meets only 3 or 4 channels and fills in alpha 255 for 3.
    png_read_png(png, info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    contents->width = width;
    contents->height = height;
    contents->rgba.clear();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const png_bytep p = rows[y] + x * channels;
            contents->rgba.insert(contents->rgba.end(),
                                  {p[0], p[1], p[2], uint8_t(channels == 4 ? p[3] : 255)});
        }
    }
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    // Copies the strings, since libpng owns them and the rows until the destroy call. When a key
    // repeats, the last text wins.
    for (int i = 0; i < count; ++i) contents->text[texts[i].key] = texts[i].text;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

const std::vector<uint8_t>& DistinctIndices() {
    static const std::vector<uint8_t> indices = [] {
        const uint8_t* palette = platform::VgaDefaultPalette();
        std::vector<uint8_t> out;
        for (int i = 1; i < 256; ++i) {
            bool seen = false;
            // Starts at 1, so an index that shares its colour with the transparent index 0 still
            // counts as distinct.
            for (int j = 1; j < i && !seen; ++j) {
                seen = std::equal(palette + 3 * i, palette + 3 * i + 3, palette + 3 * j);
            }
            if (!seen) out.push_back(uint8_t(i));
        }
        return out;
    }();
    return indices;
}

TestCursor PatternCursor(int width, int height, int hot_x, int hot_y) {
    const std::vector<uint8_t>& colours = DistinctIndices();
    TestCursor cursor{width, height, hot_x, hot_y, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Leaves one hole in every five pixels along a row: x = 0, 5, 10 in row 0 and x = 1,
            // 6, 11 in row 1.
            const bool hole = (x * 7 + y * 13) % 5 == 0;
            cursor.pixels.push_back(hole ? 0 : colours[size_t(x * 3 + y * 11) % colours.size()]);
        }
    }
    // The formula always makes the first pixel a hole, so it is overwritten here. Width and height
    // must be at least 1.
    cursor.pixels.front() = colours[0];
    cursor.pixels.back() = colours[colours.size() - 1];
    return cursor;
}

formats::Palette DefaultPalette() {
    formats::Palette palette;
    std::copy_n(platform::VgaDefaultPalette(), palette.size(), palette.begin());
    return palette;
}

// Lays out a four-byte header of width, height and hot spot, then one index per pixel. The hot
// spot is a signed byte, so -1 is stored as 255.
Bytes KurBytes(const TestCursor& cursor) {
    // Sized first: GCC 12 takes an insert after a four-byte list for a copy
    // past its end (a false -Warray-bounds).
    Bytes bytes(4 + cursor.pixels.size());
    bytes[0] = uint8_t(cursor.width);
    bytes[1] = uint8_t(cursor.height);
    bytes[2] = uint8_t(int8_t(cursor.hot_x));
    bytes[3] = uint8_t(int8_t(cursor.hot_y));
    std::copy(cursor.pixels.begin(), cursor.pixels.end(), bytes.begin() + 4);
    return bytes;
}

std::array<uint8_t, 4> IndexRgba(const uint8_t* palette, uint8_t index) {
    if (index == 0) return {0, 0, 0, 0};
    return {Eight(palette[3 * index]), Eight(palette[3 * index + 1]), Eight(palette[3 * index + 2]),
            255};
}

// A 10-wide cursor with hot_x -3 gets left 3, width 13 and hot_x 0; with hot_x 12 it gets left 0,
// width 13 and hot_x 12. A hot spot already inside changes nothing.
Exported ExportedGeometry(const TestCursor& c) {
    Exported e;
    e.left = std::max(0, -c.hot_x);
    e.top = std::max(0, -c.hot_y);
    e.width = e.left + std::max(c.width, c.hot_x + 1);
    e.height = e.top + std::max(c.height, c.hot_y + 1);
    e.hot_x = c.hot_x + e.left;
    e.hot_y = c.hot_y + e.top;
    return e;
}

Bytes ExpectedRgba(const TestCursor& cursor, const uint8_t* palette, int scale) {
    return ExpectedRgba(cursor, ExportedGeometry(cursor), palette, scale);
}

int CanvasFor(const TestCursor& cursor) {
    const Exported e = ExportedGeometry(cursor);
    for (int size : {24, 32, 48}) {
        if (e.width <= size && e.height <= size) return size;
    }
    return 0;
}

Exported CanvasGeometry(const TestCursor& cursor, int size) {
    Exported e = ExportedGeometry(cursor);
    // Halving rounds down, so a 13-wide image on 24 gets 5 columns on the left and 6 on the right.
    // The size must be at least the image's, otherwise the offsets turn negative.
    const int dx = (size - e.width) / 2, dy = (size - e.height) / 2;
    e.left += dx;
    e.top += dy;
    e.hot_x += dx;
    e.hot_y += dy;
    e.width = e.height = size;
    return e;
}

Bytes ExpectedRgba(const TestCursor& cursor, const Exported& e, const uint8_t* palette, int scale) {
    Bytes rgba;
    for (int y = 0; y < e.height * scale; ++y) {
        for (int x = 0; x < e.width * scale; ++x) {
            // Maps each output pixel back to the cursor: at scale 2 with left 8, x = 16 and 17
            // both give column 0. Pixels outside the cursor take index 0, which is transparent,
            // and never index into the pixel array.
            const int cx = x / scale - e.left, cy = y / scale - e.top;
            const bool inside = cx >= 0 && cx < cursor.width && cy >= 0 && cy < cursor.height;
            const auto colour =
                IndexRgba(palette, inside ? cursor.pixels[size_t(cy * cursor.width + cx)] : 0);
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        }
    }
    return rgba;
}

PngContents ReadRgbaPng(const std::string& path) {
    PngContents contents;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return contents;
    }
    if (!ReadPngInto(file, &contents)) {
        ADD_FAILURE() << "libpng cannot read " << path;
        // Drops whatever was stored before the error, so callers get either a whole image or an
        // empty one.
        contents = PngContents{};
    }
    std::fclose(file);
    return contents;
}

bool WriteRgbaPng(const std::string& path, int width, int height, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

Bytes EncodePng(int width, int height, uint32_t format, const Bytes& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second one writes the data, and
    // the final resize trims to the length written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    Bytes bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
        return {};
    }
    bytes.resize(size);
    return bytes;
}

// A file that cannot be opened gives an empty result, not a test failure.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace support
