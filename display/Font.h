// Bitmap fonts: 256 glyphs, 8 pixels wide, H bytes each (bit 7 is the
// leftmost column, a set bit is ink), with the scale and advance the font
// suggests.
//
// Font file (*.fnt), no signature: byte 0 the height H, byte 1 the advance,
// byte 2 the scales (bits 0-3 horizontal, bits 4-7 vertical), then 256 x H
// glyph bytes for the codes 0..255. Bytes after that are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/Files.h"

namespace display {

// A loaded font, owned by whoever loaded it; glyphs is null when nothing
// is loaded (height may still hold what the file claimed).
struct BitmapFont {
    uint8_t height = 0;
    uint8_t scaleX = 0;
    uint8_t scaleY = 0;
    uint8_t advance = 0;
    uint8_t* glyphs = nullptr;  // 256 x height bytes on the heap
};

// Opens the file, reads one font and closes it. Every failure is swallowed
// and shows only as glyphs = null.
void LoadFont(BitmapFont& font, std::string_view file_name);
// Reads one font from the file's current position; a failed or short read
// (whose error this takes) or too little heap leaves glyphs = null.
void ReadFont(BitmapFont& font, storage::FileVar& file);
// The same reader over bytes in memory, for files already read and for
// tests: never reads past size.
void ReadFontBytes(BitmapFont& font, const uint8_t* bytes, size_t size);
// Releases the glyphs and clears the record; nothing when glyphs is null.
void FreeFont(BitmapFont& font);
// Makes the font current for drawing; with apply_metrics also its scales,
// advance and the alignment (0, 2).
void SelectFont(const BitmapFont& font, bool apply_metrics);

}  // namespace display
