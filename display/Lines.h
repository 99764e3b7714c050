// Lines with a dash pattern, clipped to the clip rectangle, and the
// bevelled boxes the toolkit draws its controls in relief with.
//
// A pattern is read from its most significant bit: bit 15 decides the first
// pixel of the line, bit 14 the second, and after bit 0 it starts again. A
// set bit draws the pixel (copied, or combined by XOR with mode flag 2), a
// clear bit leaves it. 0xFFFF is a solid line.
#pragma once

#include <cstdint>

#include "display/Display.h"
#include "display/Raster.h"

namespace display {

inline constexpr uint16_t kSolidLine = 0xFFFF;

// Cuts the line to the clip rectangle: true and the clipped ends when some
// part lies inside, false otherwise. The first point stays the first.
bool ClipLine(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// The visible part of the line, with the pattern in the phase the whole
// line from (x1, y1) would have.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode,
          uint16_t pattern);
// Steps from (x1, y1) to (x2, y2), one pixel per step of the major axis,
// both ends included; no clipping, the points must lie on the screen. A
// line whose ends coincide is one pixel and uses one pattern bit.
void LineRaw(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode,
             uint16_t pattern);
// Light top and left edges, dark right and bottom edges (top-left corner
// light, the others dark), and with mode flag 1 the inside in fill when the
// box is at least 3 x 3. Swap light and dark for a sunken look.
void BevelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t light, uint8_t dark,
              uint8_t fill, DrawMode mode);

}  // namespace display
