// The raster operations: pixels, spans, boxes and rectangles in the banked
// frame buffer. Every writing operation computes the linear address of its
// first byte once, switches the write bank only when it differs from
// CurrentBank, and lets a span that crosses a 64 KB boundary switch exactly
// once. Copy spans end in memset, so they run at memory speed.
#include "display/Raster.h"

#include <algorithm>
#include <cstring>

#include "display/Display.h"
#include "display/Span.h"

namespace display {

void PutPixelRaw(int16_t x, int16_t y, uint8_t colour, DrawMode mode) {
    const uint32_t linear = LinearAddress(x, y);
    platform::NoteVramWrite(linear, 1);
    uint8_t* pixel = WritePointerAt(linear);
    if (mode & kDrawXor) {
        *pixel ^= colour;
    } else {
        *pixel = colour;
    }
}

void HLineRaw(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    if (x1 > x2) return;
    FillSpan(LinearAddress(x1, y), uint32_t(x2 - x1 + 1), colour);
}

void HLineXorRaw(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    if (x1 > x2) return;
    XorSpan(LinearAddress(x1, y), uint32_t(x2 - x1 + 1), colour);
}

// A column steps its offset by the row length and takes a bank only where
// the offset carries into the next one, so the banks are chosen in the same
// order and number as pixel by pixel, without an address per pixel.
void VLineRaw(int16_t x, int16_t y1, int16_t y2, uint8_t colour, DrawMode mode) {
    if (y1 > y2) return;
    const uint32_t stride = uint32_t(Display().ScreenMaxX) + 1;
    uint32_t linear = LinearAddress(x, y1);
    uint32_t left = uint32_t(int32_t(y2) - y1 + 1);
    platform::NoteVramWrite(linear, (left - 1) * stride + 1);
    const bool xor_mode = (mode & kDrawXor) != 0;
    while (left > 0) {
        uint8_t* pixel = WritePointerAt(linear);
        // Rows up to the end of this bank: the offset within it runs from
        // linear & FFFFh in steps of stride and must stay below 10000h.
        const uint32_t offset = linear & 0xFFFF;
        const uint32_t in_bank = std::min(left, (0xFFFF - offset) / stride + 1);
        if (xor_mode) {
            for (uint32_t i = 0; i < in_bank; ++i, pixel += stride) *pixel ^= colour;
        } else {
            for (uint32_t i = 0; i < in_bank; ++i, pixel += stride) *pixel = colour;
        }
        linear += in_bank * stride;
        left -= in_bank;
    }
}

void FillBoxRaw(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    if (x1 > x2) return;
    const uint32_t stride = uint32_t(Display().ScreenMaxX) + 1;
    const uint32_t width = uint32_t(x2 - x1 + 1);
    uint32_t linear = LinearAddress(x1, y1);
    if (width == stride && y1 <= y2) {
        // Full-width rows touch each other: the box is one run of bytes,
        // filled a bank at a time. The banks are chosen in the same order
        // and number as row by row, with far fewer calls.
        uint32_t left = width * uint32_t(y2 - y1 + 1);
        platform::NoteVramWrite(linear, left);
        while (left > 0) {
            uint8_t* to = WritePointerAt(linear);
            const uint32_t piece = std::min(left, 0x10000 - (linear & 0xFFFF));
            std::memset(to, colour, piece);
            linear += piece;
            left -= piece;
        }
        return;
    }
    // A narrow row that already holds the colour is left alone, so
    // repainting a small box unchanged (the editor repaints the cell under
    // a held button at every pass) writes nothing a host would have to look
    // at. Wide rows are simply written: reading them first costs more than
    // a host's look at what they changed.
    constexpr uint32_t kCheckedWidth = 64;
    if (width > kCheckedWidth) {
        if (y1 > y2) return;
        platform::NoteVramWrite(linear, uint32_t(y2 - y1) * stride + width);
        for (int32_t y = y1; y <= y2; ++y, linear += stride)
            FillSpanAnnounced(linear, width, colour);
        return;
    }
    for (int32_t y = y1; y <= y2; ++y, linear += stride) {
        if (!SpanHolds(linear, width, colour)) FillSpan(linear, width, colour);
    }
}

void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour, DrawMode mode) {
    const DisplayState& s = Display();
    if (x1 > x2) std::swap(x1, x2);
    if (y < s.ClipY1 || y > s.ClipY2 || x1 > s.ClipX2 || x2 < s.ClipX1) return;
    x1 = std::max(x1, s.ClipX1);
    x2 = std::min(x2, s.ClipX2);
    if (mode & kDrawXor) {
        HLineXorRaw(x1, x2, y, colour);
    } else {
        HLineRaw(x1, x2, y, colour);
    }
}

void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour, DrawMode mode) {
    const DisplayState& s = Display();
    if (y1 > y2) std::swap(y1, y2);
    if (x < s.ClipX1 || x > s.ClipX2 || y1 > s.ClipY2 || y2 < s.ClipY1) return;
    y1 = std::max(y1, s.ClipY1);
    y2 = std::min(y2, s.ClipY2);
    VLineRaw(x, y1, y2, colour, mode);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode) {
    const DisplayState& s = Display();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > s.ClipX2 || y1 > s.ClipY2 || x2 < s.ClipX1 || y2 < s.ClipY1) return;
    x1 = std::max(x1, s.ClipX1);
    y1 = std::max(y1, s.ClipY1);
    x2 = std::min(x2, s.ClipX2);
    y2 = std::min(y2, s.ClipY2);
    if (mode & kDrawXor) {
        for (int16_t y = y1; y <= y2; ++y) HLineXorRaw(x1, x2, y, colour);
    } else {
        FillBoxRaw(x1, y1, x2, y2, colour);
    }
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode) {
    if (mode & kDrawFilled) {
        FillBox(x1, y1, x2, y2, colour, mode);
        return;
    }
    HLine(x1, x2, y1, colour, mode);  // top
    VLine(x1, y1, y2, colour, mode);  // left
    VLine(x2, y1, y2, colour, mode);  // right
    HLine(x1, x2, y2, colour, mode);  // bottom
}

}  // namespace display
