// Image blocks: width x height colour bytes, row after row from the top-left
// pixel, no header and no padding. The owner keeps the size and passes it to
// every call. All three operations work on the drawing page.
#pragma once

#include <cstdint>

namespace display {

// Copies the rectangle x1..x2 x y1..y2 (inclusive, ordered, inside the
// screen; not clipped) into buffer. A null buffer does nothing.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
// Copies a block with its top-left corner at (x, y), clipped to the clip
// rectangle. Source rows always advance by the full width.
void PutImage(int16_t x, int16_t y, uint16_t width, uint16_t height, const uint8_t* pixels);
// As PutImage, but source bytes of colour 0 leave the screen unchanged.
void PutImageTransparent(int16_t x, int16_t y, uint16_t width, uint16_t height,
                         const uint8_t* pixels);

}  // namespace display
