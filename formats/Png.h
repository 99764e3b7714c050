// PNG cursors through libpng: 8-bit RGBA with the hot spot in the tEXt keys
// x_hot and y_hot, read back when present.
#pragma once

#include "formats/Canvas.h"
#include "formats/Cursor.h"

namespace formats {

// The largest PNG side import decodes. The drawing inside may be no more
// than 48 x 48, but pixel art often sits on a larger transparent canvas;
// anything beyond this is refused before a pixel is decoded.
inline constexpr int kMaxPngSide = 1024;

bool EncodePng(const RgbaImage& image, Bytes* out, std::string* reason);
// Any PNG colour type and depth, as RGBA. The hot spot is taken from the
// tEXt keys when both are there (*has_hot_spot tells); a side above
// max_side is refused.
bool DecodePng(ByteView bytes, int max_side, RgbaImage* image, bool* has_hot_spot,
               std::string* reason);

// The bytes the last DecodePng inflated to check the image data ends with
// its last row (libpng then inflates the same stream, known to end): the
// work a file can make the reader do, bounded by the image's size.
uint64_t PngInflatedBytes();

// The drawing at 1x with its hot spot; with options.size, its 1x canvas.
bool ExportPng(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
               Bytes* out, std::string* reason);
bool ExportPng(const IndexedImage& shape, const Palette& palette, Bytes* out, std::string* reason);
// Without a hot spot in the file or from the caller it is (0, 0).
bool ImportPng(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               IndexedImage* shape, std::string* reason);

bool IsPng(ByteView bytes);

}  // namespace formats
