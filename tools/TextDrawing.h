// The text drawings the pointer and icon converters read: lines starting
// with "#" are remarks, lines the converter's own reader takes (colour
// definitions) say what a character stands for, and every other non-empty
// line is one row of cells, one character each, all rows of one width. The
// hot spot is the one cell written as the lower-case form of its colour's
// character.
#pragma once

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tools {

// Writes "TOOL: WHERE: MESSAGE" and returns the exit code of a failure.
inline int DrawingFail(const char* tool, const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, where.c_str(), message.c_str());
    return 1;
}

// The drawing as read: what each character stands for, the cells row by
// row and the hot-spot cell (-1 for none). `cell` names the cells in
// messages ("pixel", "cell").
template <typename Colour>
struct TextDrawing {
    const char* tool = "";
    const char* cell = "cell";
    std::map<char, Colour> colours;
    std::vector<std::vector<Colour>> rows;
    int hot_x = -1, hot_y = -1;
};

template <typename Colour>
int ReadDrawingRow(const std::string& line, const std::string& where, TextDrawing<Colour>& d) {
    std::vector<Colour> row;
    for (const char c : line) {
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        const auto found = d.colours.find(upper);
        if (found == d.colours.end())
            return DrawingFail(d.tool, where, std::string("unknown ") + d.cell + " '" + c + "'");
        if (c != upper) {
            if (d.hot_x >= 0)
                return DrawingFail(d.tool, where, std::string("a second hot-spot ") + d.cell);
            d.hot_x = int(row.size());
            d.hot_y = int(d.rows.size());
        }
        row.push_back(found->second);
    }
    if (!d.rows.empty() && row.size() != d.rows[0].size())
        return DrawingFail(d.tool, where, "rows differ in width");
    d.rows.push_back(std::move(row));
    return 0;
}

// Reads the drawing at path. read_own(line, where) takes the lines of
// the converter's own kinds (it holds what they fill): it returns -1 for a line that is a row, else
// 0 or the exit code of the complaint it wrote. Returns 0, or the exit code of the complaint
// already written.
template <typename Colour, typename OwnLines>
int ReadTextDrawing(const char* path, TextDrawing<Colour>& d, OwnLines read_own) {
    std::ifstream in(path);
    if (!in) return DrawingFail(d.tool, path, "cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        int failed = read_own(line, where);
        if (failed < 0) failed = ReadDrawingRow(line, where, d);
        if (failed != 0) return failed;
    }
    return 0;
}

}  // namespace tools
