// The import of PNG files on any bytes. A shape that comes back is one the
// editor can load (1 to 48 pixels each way, every pixel an index of the
// palette), and exporting it and importing the result gives it back exactly,
// since every index import chooses is the lowest one of its colour.
#include <algorithm>
#include <cstdlib>

#include "formats/Png.h"
#include "platform/Dac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const formats::Palette palette = [] {
        formats::Palette p;
        std::copy_n(platform::VgaDefaultPalette(), p.size(), p.begin());
        return p;
    }();
    formats::CursorShape shape;
    std::string reason;
    if (!formats::ImportPng({data, size}, palette, std::nullopt, &shape, &reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    if (shape.width < 1 || shape.width > formats::kMaxCursorSide || shape.height < 1 ||
        shape.height > formats::kMaxCursorSide || shape.hot_x < -128 || shape.hot_x > 127 ||
        shape.hot_y < -128 || shape.hot_y > 127 ||
        shape.pixels.size() != size_t(shape.width) * size_t(shape.height)) {
        std::abort();
    }
    formats::Bytes again;
    formats::CursorShape back;
    if (!formats::ExportPng(shape, palette, &again, &reason) ||
        !formats::ImportPng(again, palette, std::nullopt, &back, &reason) ||
        back.width != shape.width || back.height != shape.height || back.hot_x != shape.hot_x ||
        back.hot_y != shape.hot_y || back.pixels != shape.pixels) {
        std::abort();
    }
    return 0;
}
