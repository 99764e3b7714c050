// iconconv: draws the program's icon from its text drawing as a PNG.
//
//   iconconv DRAWING.txt SIZE OUT.png
//
// The drawing: lines starting with "#" are remarks; "colour C RRGGBB" makes
// the character C stand for a colour, "grid RRGGBB" and "marker RRGGBB" give
// the colours of the lines between the cells and of the hot-spot cell's
// frame; every other non-empty line is one row of cells, one character
// each, all rows as wide as there are rows. The hot-spot cell is written as
// the lower-case form of its colour's character. SIZE must be a multiple of
// the number of cells on a side; each cell becomes SIZE / cells pixels, and
// cells of 16 pixels or more get a frame of SIZE / cells / 16 pixels, the
// way the editor frames its magnified cells.
#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HostFiles.h"
#include "tools/TextDrawing.h"

namespace {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

int Fail(const std::string& where, const std::string& message) {
    return tools::DrawingFail("iconconv", where, message);
}

bool ParseRgb(const std::string& text, Rgb* out) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    *out = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

// The drawing as read: the cells' colours row by row and the hot-spot
// cell, with the colours of the lines between the cells and of the hot-spot
// cell's frame.
struct Drawing {
    tools::TextDrawing<Rgb> cells;
    Rgb grid, marker;
};

// "colour C RRGGBB", "grid RRGGBB", "marker RRGGBB"; -1 for a row.
int ReadOwnLine(const std::string& line, const std::string& where, Drawing& d) {
    std::istringstream fields(line);
    std::string word, first, second;
    fields >> word >> first >> second;
    if (word == "colour") {
        Rgb rgb;
        if (first.size() != 1 || !ParseRgb(second, &rgb) ||
            std::islower(static_cast<unsigned char>(first[0]))) {
            return Fail(where, "expected \"colour C RRGGBB\", C not a lower-case letter");
        }
        d.cells.colours[first[0]] = rgb;
        return 0;
    }
    if (word == "grid" || word == "marker") {
        if (!ParseRgb(first, word == "grid" ? &d.grid : &d.marker))
            return Fail(where, "expected \"" + word + " RRGGBB\"");
        return 0;
    }
    return -1;
}

// Reads the drawing; 0, or the exit code of the complaint already written.
int ReadDrawing(const char* path, Drawing& d) {
    d.cells.tool = "iconconv";
    return tools::ReadTextDrawing(path, d.cells,
                                  [&](const std::string& line, const std::string& where) {
                                      return ReadOwnLine(line, where, d);
                                  });
}

// The RGBA pixels of the drawing at size x size, each cell with its frame.
std::vector<uint8_t> Render(const Drawing& d, int size) {
    const int cell = size / int(d.cells.rows.size());
    const int frame = cell / 16;
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int c = x / cell, r = y / cell, ox = x % cell, oy = y % cell;
            const bool edge = ox < frame || oy < frame || ox >= cell - frame || oy >= cell - frame;
            const Rgb rgb = !edge ? d.cells.rows[size_t(r)][size_t(c)]
                            : (c == d.cells.hot_x && r == d.cells.hot_y) ? d.marker
                                                                         : d.grid;
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = rgb.r;
            p[1] = rgb.g;
            p[2] = rgb.b;
            p[3] = 255;
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    platform::IgnoreFileSizeSignal();
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconconv DRAWING.txt SIZE OUT.png\n");
        return 2;
    }
    Drawing drawing;
    if (const int failed = ReadDrawing(argv[1], drawing); failed != 0) return failed;
    const int size = std::atoi(argv[2]);
    const int cells = int(drawing.cells.rows.size());
    if (cells == 0 || int(drawing.cells.rows[0].size()) != cells)
        return Fail(argv[1], "the drawing is not square");
    if (size < cells || size % cells != 0 || size > 1024) {
        return Fail(argv[2], "the size is not a multiple of " + std::to_string(cells) +
                                 " pixels up to 1024");
    }
    const std::vector<uint8_t> pixels = Render(drawing, size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    // Encoded in memory first, so the icon replaces an older one in one
    // step and a failed build never leaves half an icon behind.
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr))
        return Fail(argv[3], image.message);
    std::vector<uint8_t> bytes(length);
    if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, pixels.data(), 0, nullptr))
        return Fail(argv[3], image.message);
    if (const int failed = platform::HostReplaceFile(argv[3], bytes.data(), length))
        return Fail(argv[3], std::strerror(failed));
    return 0;
}
