// Indexed PNG files (colour type 3) through libpng: the pixels are palette
// indices, PLTE holds the colours, so a test can check both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A picture of palette indices with its colours: a screenshot, a logged
// frame, a golden image of the tests.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;  // width x height, row after row
    std::vector<uint8_t> palette;  // R, G, B per entry, 8 bits each, up to 256 entries
};

bool WriteIndexedPng(const std::string& path, const Picture& image, std::string* error);
// Reads an indexed PNG with 8-bit or smaller indices; false (with a message)
// for any other or damaged file.
bool ReadIndexedPng(const std::string& path, Picture* image, std::string* error);
// The same reader over a file's bytes in memory (the message then names no
// file). A size the bytes cannot hold is refused before the pixels are
// allocated.
bool ReadIndexedPngBytes(const uint8_t* bytes, size_t size, Picture* image, std::string* error);

}  // namespace host
