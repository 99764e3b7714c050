// Clipped, patterned lines and bevelled boxes.
#include "display/Lines.h"

#include <cstdlib>
#include <utility>

#include "display/Raster.h"

namespace display {
namespace {

uint16_t RotateLeft(uint16_t pattern, unsigned count) {
    count &= 15;
    if (count == 0) return pattern;
    return uint16_t(pattern << count | pattern >> (16 - count));
}

// Moves a coordinate from a toward b by the fraction num / den of the way.
// The product of two 16-bit differences needs up to 33 bits, so it is formed
// in 64; the quotient is rounded toward zero and lies between a and b.
int32_t Toward(int32_t a, int32_t b, int32_t num, int32_t den) {
    return a + int32_t(int64_t(b - a) * num / den);
}

}  // namespace

bool ClipLine(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    const DisplayState& d = Display();
    const int32_t cx1 = d.ClipX1, cy1 = d.ClipY1, cx2 = d.ClipX2, cy2 = d.ClipY2;
    int32_t ax = x1, ay = y1, bx = x2, by = y2;
    bool exchanged = false;
    // Each pass either accepts, rejects, moves the first point onto a
    // boundary it violated (which it then never violates again) or exchanges
    // an inside first point with the outside second; a handful of passes
    // always suffice, and the bound only guards against the impossible.
    for (int pass = 0; pass < 16; ++pass) {
        if (ax >= cx1 && ax <= cx2 && bx >= cx1 && bx <= cx2 && ay >= cy1 && ay <= cy2 &&
            by >= cy1 && by <= cy2) {
            if (exchanged) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            x1 = int16_t(ax), y1 = int16_t(ay), x2 = int16_t(bx), y2 = int16_t(by);
            return true;
        }
        if ((ax < cx1 && bx < cx1) || (ax > cx2 && bx > cx2) || (ay < cy1 && by < cy1) ||
            (ay > cy2 && by > cy2)) {
            return false;
        }
        if (ax < cx1) {
            ay = Toward(ay, by, cx1 - ax, bx - ax);
            ax = cx1;
        } else if (ay < cy1) {
            ax = Toward(ax, bx, cy1 - ay, by - ay);
            ay = cy1;
        } else if (ax > cx2) {
            ay = Toward(ay, by, cx2 - ax, bx - ax);
            ax = cx2;
        } else if (ay > cy2) {
            ax = Toward(ax, bx, cy2 - ay, by - ay);
            ay = cy2;
        } else {
            std::swap(ax, bx);
            std::swap(ay, by);
            exchanged = !exchanged;
        }
    }
    return false;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode,
          uint16_t pattern) {
    const int16_t old_x = x1, old_y = y1;
    if (!ClipLine(x1, y1, x2, y2)) return;
    const int32_t moved_x = std::abs(int32_t(x1) - old_x);
    const int32_t moved_y = std::abs(int32_t(y1) - old_y);
    const int32_t steps = moved_x > moved_y ? moved_x : moved_y;
    LineRaw(x1, y1, x2, y2, colour, mode, RotateLeft(pattern, unsigned(steps % 16)));
}

void LineRaw(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, DrawMode mode,
             uint16_t pattern) {
    int32_t x = x1, y = y1;
    const int32_t dx = std::abs(int32_t(x2) - x1), dy = std::abs(int32_t(y2) - y1);
    const int32_t sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int32_t sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    auto plot = [&] {
        const bool ink = (pattern & 0x8000) != 0;
        pattern = RotateLeft(pattern, 1);
        if (ink) PutPixelRaw(int16_t(x), int16_t(y), colour, mode);
    };
    plot();
    // A line of one point ends here: stepping on would visit that point a
    // second time, and with XOR undo it.
    if (dx == 0 && dy == 0) return;
    if (dx >= dy) {
        int32_t err = dx / 2;
        do {
            x += sx;
            err += dy;
            if (err >= dx) {
                err -= dx;
                y += sy;
            }
            plot();
        } while (x != x2);
    } else {
        int32_t err = dy / 2;
        do {
            y += sy;
            err += dx;
            if (err >= dy) {
                err -= dy;
                x += sx;
            }
            plot();
        } while (y != y2);
    }
}

void BevelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t light, uint8_t dark,
              uint8_t fill, DrawMode mode) {
    if (int32_t(x1) - x2 >= 0) std::swap(x1, x2);
    if (int32_t(y1) - y2 >= 0) std::swap(y1, y2);
    HLine(x1, x2, y1, light, mode);
    VLine(x1, y1, y2, light, mode);
    VLine(x2, y1, y2, dark, mode);
    HLine(x1, x2, y2, dark, mode);
    if ((mode & kDrawFilled) && int32_t(x2) - x1 >= 2 && int32_t(y2) - y1 >= 2) {
        FillBox(int16_t(x1 + 1), int16_t(y1 + 1), int16_t(x2 - 1), int16_t(y2 - 1), fill, mode);
    }
}

}  // namespace display
