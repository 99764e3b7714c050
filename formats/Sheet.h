// A theme at a glance: one picture of every role of a theme, each at 1x
// and 2x on its canvas, on a light band and again on a dark band, its CSS
// name under it and its hot spot marked by red ticks beside the canvas
// (three pixels long, above it and left of it), so the mark never hides
// a drawn pixel.
#pragma once

#include <span>
#include <string_view>

#include "formats/Cursor.h"

namespace formats {

struct SheetEntry {
    std::string_view name;  // printed under the pictures, ASCII
    RgbaImage canvas;       // the role on its S x S canvas at 1x
};

// The light and dark backgrounds, the names' colours and the hot spot mark.
inline constexpr std::array<uint8_t, 3> kSheetLight = {236, 236, 236};
inline constexpr std::array<uint8_t, 3> kSheetDark = {40, 40, 48};
inline constexpr std::array<uint8_t, 3> kSheetMark = {255, 0, 0};

// Every entry (all of one canvas size) in rows of up to six; `font` is an
// 8 x 16 font of 256 glyphs, 16 bytes each, the leftmost pixel in bit 7.
RgbaImage DrawSheet(std::span<const SheetEntry> entries, std::span<const uint8_t> font);

}  // namespace formats
