// Helpers of the interchange tests: cursor shapes made for a test, the
// colours and geometry a written file must have, computed here from the
// rules rather than by the library under test, and a PNG reader and writer
// on libpng's own high-level calls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/Cursor.h"

namespace support {

using Bytes = std::vector<uint8_t>;

struct TestCursor {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    Bytes pixels;  // indices, row after row
};

// Indices 1..255 of the adapter's default palette whose colour no lower
// index 1..255 has, so that an import can only come back to them.
const std::vector<uint8_t>& DistinctIndices();
// A drawing of distinct colours with a few holes; its corner pixels are
// drawn, so it is already trimmed as F2 saves it.
TestCursor PatternCursor(int width, int height, int hot_x, int hot_y);
Bytes KurBytes(const TestCursor& cursor);
// The adapter's default palette, as the readers take it.
formats::Palette DefaultPalette();

// An index's colour in the six-bit palette, as eight-bit RGBA (index 0
// transparent black).
std::array<uint8_t, 4> IndexRgba(const uint8_t* palette, uint8_t index);

// Where the cursor lies in an exported image: the image grows by the
// fewest transparent rows and columns that put the hot spot inside it.
struct Exported {
    int width = 0, height = 0, hot_x = 0, hot_y = 0, left = 0, top = 0;
};
Exported ExportedGeometry(const TestCursor& cursor);
// The RGBA pixels the exported image must hold, enlarged `scale` times.
Bytes ExpectedRgba(const TestCursor& cursor, const uint8_t* palette, int scale = 1);

// Where the cursor lies on the square canvas of an Xcursor or .CUR file:
// the exported image above centred on size x size, whole pixels, the
// remainder's odd pixel right and below. Size 0 is the smallest of 24, 32
// and 48 that holds it (0 when none does).
int CanvasFor(const TestCursor& cursor);
Exported CanvasGeometry(const TestCursor& cursor, int size);
// The canvas's pixels enlarged `scale` times.
Bytes ExpectedRgba(const TestCursor& cursor, const Exported& where, const uint8_t* palette,
                   int scale);

struct PngContents {
    int width = 0, height = 0;
    Bytes rgba;
    std::map<std::string, std::string> text;
};
// Decodes any PNG to RGBA and collects its text chunks; a failure is a
// test failure and empty contents.
PngContents ReadRgbaPng(const std::string& path);
bool WriteRgbaPng(const std::string& path, int width, int height, const Bytes& rgba);
// The same PNG in memory, in any of libpng's simple formats (PNG_FORMAT_*).
Bytes EncodePng(int width, int height, uint32_t format, const Bytes& pixels);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace support
