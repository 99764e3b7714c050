// kurconv: turns a text drawing of a mouse pointer into a cursor file.
//
//   kurconv DRAWING.txt OUT.kur
//
// The drawing: lines starting with "#" are remarks; "colour C N" makes the
// character C stand for palette index N (0 is transparent); every other
// non-empty line is one row of pixels, one character each, all rows of the
// same width. The hot spot is the one pixel written as the lower-case form
// of a colour character. The cursor file holds width, height, hot-spot x,
// hot-spot y (one byte each, the hot spot signed) and the pixels row by row.
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HostFiles.h"
#include "tools/TextDrawing.h"

namespace {

int Fail(const std::string& where, const std::string& message) {
    return tools::DrawingFail("kurconv", where, message);
}

// Palette indices row by row.
using Drawing = tools::TextDrawing<uint8_t>;

// "colour C N": the character C stands for palette index N; -1 for a row.
int ReadColour(const std::string& line, const std::string& where, Drawing& d) {
    if (line.rfind("colour ", 0) != 0) return -1;
    std::istringstream fields(line.substr(7));
    std::string character;
    int index = -1;
    if (!(fields >> character >> index) || character.size() != 1 || index < 0 || index > 255) {
        return Fail(where, "expected \"colour C N\" with N in 0..255");
    }
    const char c = character[0];
    if (std::islower(static_cast<unsigned char>(c))) {
        return Fail(where, "colour characters are not lower-case letters");
    }
    d.colours[c] = uint8_t(index);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::IgnoreFileSizeSignal();
    if (argc != 3) {
        std::fprintf(stderr, "usage: kurconv DRAWING.txt OUT.kur\n");
        return 2;
    }
    Drawing d;
    d.tool = "kurconv";
    d.cell = "pixel";
    if (const int failed =
            tools::ReadTextDrawing(argv[1], d,
                                   [&](const std::string& line, const std::string& where) {
                                       return ReadColour(line, where, d);
                                   });
        failed != 0)
        return failed;
    if (d.rows.empty()) return Fail(argv[1], "no pixels");
    if (d.hot_x < 0) return Fail(argv[1], "no hot-spot pixel");
    const size_t width = d.rows[0].size(), height = d.rows.size();
    if (width > 255 || height > 255) return Fail(argv[1], "larger than 255 x 255");

    std::vector<uint8_t> bytes = {uint8_t(width), uint8_t(height), uint8_t(d.hot_x),
                                  uint8_t(d.hot_y)};
    for (const auto& row : d.rows) bytes.insert(bytes.end(), row.begin(), row.end());
    if (platform::HostReplaceFile(argv[2], bytes.data(), bytes.size()) != 0) {
        return Fail(argv[2], "cannot be written");
    }
    return 0;
}
