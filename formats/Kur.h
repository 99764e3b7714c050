// Zuvrol's own cursor files (.KUR), all bytes, no signature or padding:
//   0  width w    1  height h    2  hot-spot x (signed)    3  hot-spot y (signed)
//   4  w x h palette indices, row by row from the top; 0 is transparent
// The editor writes and loads sizes of 1 to 48 in both directions; the
// software pointer takes any size the header can say. Bytes after the
// pixels are never read.
#pragma once

#include "formats/Cursor.h"

namespace formats {

inline constexpr size_t kKurHeaderBytes = 4;

// What the bytes of a .KUR hold, as far as they go. Each reader decides
// from these facts what it accepts; none of them is refused here.
struct KurContents {
    // As stored; 0 for a byte that is not there.
    int width = 0, height = 0;
    bool size_read = false;  // both size bytes are there
    int hot_x = 0, hot_y = 0;
    bool hot_spot_read = false;  // both hot-spot bytes are there
    // The pixel bytes that are there, at most width x height of them.
    std::vector<uint8_t> pixels;
    size_t PixelCount() const { return size_t(width) * size_t(height); }
    bool PixelsWhole() const { return pixels.size() == PixelCount(); }
};
// The header alone (the first bytes, up to four) leaves pixels empty.
KurContents ReadKurHeader(ByteView bytes);
KurContents ReadKur(ByteView bytes);

// A size of 1..48 each way, the whole header and every pixel: the cursor
// the editor would load without a complaint about size or pixels. A hot
// spot given by the caller replaces the stored one.
bool ImportKur(ByteView bytes, const std::optional<HotSpot>& hot_spot, IndexedImage* shape,
               std::string* reason);
// The shape must be 1..255 pixels each way, its hot spot within -128..127.
Bytes ExportKur(const IndexedImage& shape);

}  // namespace formats
