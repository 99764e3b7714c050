/*
 * Centres a cursor on a square transparent canvas, either as RGBA images at several scales or as
 * palette indices at 1x. CanvasImages takes the size from ChooseCanvas and runs PlaceOnCanvas once
 * per scale; the shadow is added at 1x before the enlargement, so it grows with the drawing.
 * CursorOnCanvas works out the same position for indexed frames, so a change to the centring in
 * one has to be made in the other. Nothing is kept between calls.
 */
#include "formats/Canvas.h"

#include <algorithm>

namespace formats {
namespace {

// 40 % of full alpha, spread over the nine pixels of the blur.
constexpr int kShadowAlpha = 102;
constexpr int kBlurPixels = 9;

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

bool IsCanvasSize(int size) {
    return std::find(std::begin(kCanvasSizes), std::end(kCanvasSizes), size) !=
           std::end(kCanvasSizes);
}

int SmallestCanvas(int width, int height) {
    // Relies on kCanvasSizes being in ascending order: 25 x 10 skips 24 and gets 32.
    for (int size : kCanvasSizes) {
        if (width <= size && height <= size) return size;
    }
    return 0;
}

RgbaImage WithShadow(const RgbaImage& image) {
    RgbaImage out;
    out.width = image.width + kShadowReach;
    out.height = image.height + kShadowReach;
    out.hot_x = image.hot_x;
    out.hot_y = image.hot_y;
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    // Points outside the image count as not drawn, so the box below may reach over the edges. Any
    // alpha above 0 counts in full.
    auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height &&
               image.rgba[(size_t(y) * image.width + x) * 4 + 3] != 0;
    };
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = &out.rgba[(size_t(y) * out.width + x) * 4];
            if (drawn(x, y)) {
                // A drawn pixel is copied as it is, even a half-transparent one; the shadow is not
                // blended in beneath it.
                std::copy_n(&image.rgba[(size_t(y) * image.width + x) * 4], 4, p);
                continue;
            }
            // The shape moved by (1, 1), then the 3 x 3 box around (x, y).
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) count += drawn(x - 1 + dx, y - 1 + dy) ? 1 : 0;
            }
            // Rounded to nearest: nine drawn pixels give 922 / 9 = 102, a single one 106 / 9 = 11.
            // The colour stays 0, which is black.
            p[3] = uint8_t((count * kShadowAlpha + kBlurPixels / 2) / kBlurPixels);
        }
    }
    return out;
}

bool PlaceOnCanvas(const RgbaImage& drawing, int size, int scale, bool shadow, RgbaImage* out,
                   std::string* reason) {
    if (drawing.width > size || drawing.height > size) {
        *reason = "the cursor is " + SizeText(drawing.width, drawing.height) +
                  " pixels with its hot spot, larger than the " + SizeText(size, size) + " canvas";
        return false;
    }
    const RgbaImage source = shadow ? WithShadow(drawing) : drawing;
    // Centred by the drawing without its shadow, so switching the shadow on does not move the
    // cursor. An odd remainder goes right and below: 25 on 32 leaves 3 columns left and 4 right.
    const int left = (size - drawing.width) / 2, top = (size - drawing.height) / 2;
    out->width = out->height = size * scale;
    out->hot_x = (left + drawing.hot_x) * scale;
    out->hot_y = (top + drawing.hot_y) * scale;
    out->rgba.assign(size_t(out->width) * out->height * 4, 0);
    // Only the shadow can be cut off here, as the drawing itself fits: a 32-pixel drawing on a 32
    // canvas has a 34-pixel source, of which 32 columns are used.
    const int columns = std::min(source.width, size - left);
    const int rows = std::min(source.height, size - top);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const uint8_t* p = &source.rgba[(size_t(y) * source.width + x) * 4];
            if (p[3] == 0) continue;
            // Each pixel becomes a scale x scale block: at 3x, canvas pixel (4, 2) fills columns
            // 12 to 14 and rows 6 to 8.
            for (int sy = 0; sy < scale; ++sy) {
                uint8_t* row = &out->rgba[(size_t((top + y) * scale + sy) * out->width +
                                           size_t(left + x) * scale) *
                                          4];
                for (int sx = 0; sx < scale; ++sx) std::copy_n(p, 4, row + sx * 4);
            }
        }
    }
    return true;
}

Cursor CursorOnCanvas(const Cursor& cursor, int size) {
    // ShapeToImage's picture of the cursor, grown to hold the hot spot, is
    // centred on the canvas as PlaceOnCanvas centres it; the cursor's own
    // pixels start inside it.
    const HotSpotPadding pad =
        PadToHotSpot(cursor.width, cursor.height, cursor.hot_x, cursor.hot_y);
    const int left = (size - pad.width) / 2 + pad.left;
    const int top = (size - pad.height) / 2 + pad.top;
    Cursor out;
    out.width = out.height = size;
    out.hot_x = left + cursor.hot_x;
    out.hot_y = top + cursor.hot_y;
    for (const CursorFrame& frame : cursor.frames) {
        CursorFrame& placed = out.frames.emplace_back();
        placed.delay_ms = frame.delay_ms;
        placed.pixels.assign(size_t(size) * size, 0);
        // These bounds and the test for negative positions keep every write inside the canvas;
        // pixels that fall outside are dropped.
        for (int y = 0; y < cursor.height && top + y < size; ++y) {
            for (int x = 0; x < cursor.width && left + x < size; ++x) {
                if (top + y < 0 || left + x < 0) continue;
                placed.pixels[size_t(top + y) * size + size_t(left + x)] =
                    frame.pixels[size_t(y) * cursor.width + x];
            }
        }
    }
    return out;
}

bool ChooseCanvas(const RgbaImage& drawing, const ExportOptions& options, int* size,
                  std::string* reason) {
    if (options.size != 0 && !IsCanvasSize(options.size)) {
        *reason = "the canvas size is 24, 32 or 48, not " + std::to_string(options.size);
        return false;
    }
    *size = options.size != 0 ? options.size : SmallestCanvas(drawing.width, drawing.height);
    // Only the automatic choice can give 0. A requested size too small for the drawing passes here
    // and is refused by PlaceOnCanvas.
    if (*size == 0) {
        *reason = "the cursor is " + SizeText(drawing.width, drawing.height) +
                  " pixels with its hot spot, larger than the largest canvas, 48 x 48";
        return false;
    }
    return true;
}

bool CanvasImages(const RgbaImage& drawing, const ExportOptions& options,
                  std::vector<RgbaImage>* images, int* size, std::string* reason) {
    // Sized before anything can fail, so after a failure the vector still has one entry per scale,
    // some or all of them empty.
    images->assign(kCanvasScales, {});
    if (!ChooseCanvas(drawing, options, size, reason)) return false;
    for (int scale = 1; scale <= kCanvasScales; ++scale) {
        if (!PlaceOnCanvas(drawing, *size, scale, options.shadow, &(*images)[scale - 1], reason)) {
            return false;
        }
    }
    return true;
}

}  // namespace formats
