// What every interchange import must hold on any bytes: it either refuses
// them with a reason, or gives a shape the editor can load (1 to 48 pixels
// each way, a hot spot in a signed byte, one index a pixel), and exporting
// that shape and importing the result gives it back exactly, since every
// index an import chooses is the lowest one of its colour (unless the shape
// with its hot spot is too large for the formats' square canvas).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "formats/Canvas.h"
#include "formats/Cursor.h"
#include "platform/Dac.h"

namespace fuzz {

using ImportFunction = bool (*)(formats::ByteView, const formats::Palette&,
                                const std::optional<formats::HotSpot>&, formats::IndexedImage*,
                                std::string*);
using ExportFunction = bool (*)(const formats::IndexedImage&, const formats::Palette&,
                                formats::Bytes*, std::string*);

// The palette the imports choose indices from: the adapter's at power-on.
inline const formats::Palette& PowerOnPalette() {
    static const formats::Palette palette = [] {
        formats::Palette p;
        std::copy_n(platform::VgaDefaultPalette(), p.size(), p.begin());
        return p;
    }();
    return palette;
}

inline bool Loadable(const formats::IndexedImage& shape) {
    return shape.width >= 1 && shape.width <= formats::kMaxCursorSide && shape.height >= 1 &&
           shape.height <= formats::kMaxCursorSide && shape.hot_x >= -128 && shape.hot_x <= 127 &&
           shape.hot_y >= -128 && shape.hot_y <= 127 &&
           shape.pixels.size() == size_t(shape.width) * size_t(shape.height);
}

inline bool SameShape(const formats::IndexedImage& a, const formats::IndexedImage& b) {
    return a.width == b.width && a.height == b.height && a.hot_x == b.hot_x && a.hot_y == b.hot_y &&
           a.pixels == b.pixels;
}

inline int CheckImport(ImportFunction import, ExportFunction export_shape, const uint8_t* data,
                       size_t size) {
    const formats::Palette& palette = PowerOnPalette();
    formats::IndexedImage shape;
    std::string reason;
    if (!import({data, size}, palette, std::nullopt, &shape, &reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    if (!Loadable(shape)) std::abort();
    formats::Bytes again;
    formats::IndexedImage back;
    // The square-canvas formats refuse, with a reason, a cursor whose hot
    // spot lies so far out that it needs more than the largest canvas.
    const formats::RgbaImage drawing = formats::ShapeToImage(shape, palette);
    const bool exported = export_shape(shape, palette, &again, &reason);
    if (!exported && formats::SmallestCanvas(drawing.width, drawing.height) == 0 &&
        !reason.empty()) {
        return 0;
    }
    if (!exported || !import(again, palette, std::nullopt, &back, &reason) ||
        !SameShape(back, shape)) {
        std::abort();
    }
    return 0;
}

}  // namespace fuzz
