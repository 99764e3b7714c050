// The raster operations every other drawing rests on: pixels, spans, boxes
// and rectangles in the banked frame buffer of Display.h.
//
// Operations ending in Raw trust their caller: ordered coordinates inside
// the screen, no clipping. The others clip to ClipX1..ClipY2.
#pragma once

#include <cstdint>

namespace display {

// A byte of drawing flags; other bits are ignored.
using DrawMode = uint8_t;
inline constexpr DrawMode kDrawCopy = 0;
inline constexpr DrawMode kDrawFilled = 1;  // Rectangle (and bevelled boxes) fill
inline constexpr DrawMode kDrawXor = 2;     // combine with the screen by XOR

void PutPixelRaw(int16_t x, int16_t y, uint8_t colour, DrawMode mode);
void HLineRaw(int16_t x1, int16_t x2, int16_t y, uint8_t colour);                 // x1 <= x2
void HLineXorRaw(int16_t x1, int16_t x2, int16_t y, uint8_t colour);              // x1 <= x2
void VLineRaw(int16_t x, int16_t y1, int16_t y2, uint8_t colour, DrawMode mode);  // y1 <= y2
void FillBoxRaw(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

// Clipped; ends and corners in any order.
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour, DrawMode mode);
void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour, DrawMode mode);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode);
// Filled with kDrawFilled, else the outline (corners drawn twice).
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode);

}  // namespace display
