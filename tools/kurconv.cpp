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
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HostFiles.h"

namespace {

int Fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "kurconv: %s: %s\n", where.c_str(), message.c_str());
    return 1;
}

// The drawing as read: palette indices row by row and the hot-spot pixel
// (-1 for none).
struct Drawing {
    std::map<char, int> colours;
    std::vector<std::vector<uint8_t>> rows;
    int hot_x = -1, hot_y = -1;
};

// "colour C N": the character C stands for palette index N.
int ReadColour(const std::string& line, const std::string& where, Drawing& d) {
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
    d.colours[c] = index;
    return 0;
}

// One row of pixels; a lower-case character marks the hot spot.
int ReadRow(const std::string& line, const std::string& where, Drawing& d) {
    std::vector<uint8_t> row;
    for (const char c : line) {
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        const auto found = d.colours.find(upper);
        if (found == d.colours.end()) return Fail(where, std::string("unknown pixel '") + c + "'");
        if (c != upper) {
            if (d.hot_x >= 0) return Fail(where, "a second hot-spot pixel");
            d.hot_x = int(row.size());
            d.hot_y = int(d.rows.size());
        }
        row.push_back(uint8_t(found->second));
    }
    if (!d.rows.empty() && row.size() != d.rows[0].size()) {
        return Fail(where, "rows differ in width");
    }
    d.rows.push_back(std::move(row));
    return 0;
}

// Reads the drawing; 0, or the exit code of the complaint already written.
int ReadDrawing(const char* path, Drawing& d) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const int failed =
            line.rfind("colour ", 0) == 0 ? ReadColour(line, where, d) : ReadRow(line, where, d);
        if (failed != 0) return failed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kurconv DRAWING.txt OUT.kur\n");
        return 2;
    }
    Drawing d;
    if (const int failed = ReadDrawing(argv[1], d); failed != 0) return failed;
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
