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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kurconv DRAWING.txt OUT.kur\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) return Fail(argv[1], "cannot be read");

    std::map<char, int> colours;
    std::vector<std::vector<uint8_t>> rows;
    int hot_x = -1, hot_y = -1;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("colour ", 0) == 0) {
            std::istringstream fields(line.substr(7));
            std::string character;
            int index = -1;
            if (!(fields >> character >> index) || character.size() != 1 || index < 0 ||
                index > 255) {
                return Fail(where, "expected \"colour C N\" with N in 0..255");
            }
            const char c = character[0];
            if (std::islower(static_cast<unsigned char>(c))) {
                return Fail(where, "colour characters are not lower-case letters");
            }
            colours[c] = index;
            continue;
        }
        std::vector<uint8_t> row;
        for (const char c : line) {
            const char upper = char(std::toupper(static_cast<unsigned char>(c)));
            const auto found = colours.find(upper);
            if (found == colours.end())
                return Fail(where, std::string("unknown pixel '") + c + "'");
            if (c != upper) {
                if (hot_x >= 0) return Fail(where, "a second hot-spot pixel");
                hot_x = int(row.size());
                hot_y = int(rows.size());
            }
            row.push_back(uint8_t(found->second));
        }
        if (!rows.empty() && row.size() != rows[0].size()) {
            return Fail(where, "rows differ in width");
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return Fail(argv[1], "no pixels");
    if (hot_x < 0) return Fail(argv[1], "no hot-spot pixel");
    const size_t width = rows[0].size(), height = rows.size();
    if (width > 255 || height > 255) return Fail(argv[1], "larger than 255 x 255");

    std::vector<uint8_t> bytes = {uint8_t(width), uint8_t(height), uint8_t(hot_x), uint8_t(hot_y)};
    for (const auto& row : rows) bytes.insert(bytes.end(), row.begin(), row.end());
    if (platform::HostReplaceFile(argv[2], bytes.data(), bytes.size()) != 0) {
        return Fail(argv[2], "cannot be written");
    }
    return 0;
}
