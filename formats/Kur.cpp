/*
 * Reads and writes .KUR bytes in layers. ReadKurHeader notes which header bytes exist, ReadKur
 * adds the pixel bytes that follow, and ImportKur alone judges the result and turns it into a
 * shape. ExportKur lays the same four header bytes and the pixels out again.
 */
#include "formats/Kur.h"

#include <algorithm>

namespace formats {

KurContents ReadKurHeader(ByteView bytes) {
    KurContents contents;
    contents.size_read = bytes.size() >= 2;
    contents.width = bytes.size() >= 1 ? bytes[0] : 0;
    contents.height = bytes.size() >= 2 ? bytes[1] : 0;
    contents.hot_spot_read = bytes.size() >= kKurHeaderBytes;
    if (contents.hot_spot_read) {
        // The stored byte is signed: 0xFF is -1, a hot spot one pixel left of the shape.
        contents.hot_x = int8_t(bytes[2]);
        contents.hot_y = int8_t(bytes[3]);
    }
    return contents;
}

KurContents ReadKur(ByteView bytes) {
    KurContents contents = ReadKurHeader(bytes);
    // Without four header bytes the subtraction below would wrap around to a huge count.
    if (!contents.hot_spot_read) return contents;
    // A 16 x 16 header in a file of 100 bytes gives min(256, 96) = 96 pixels, which PixelsWhole
    // then reports as incomplete.
    const size_t there = std::min(contents.PixelCount(), bytes.size() - kKurHeaderBytes);
    contents.pixels.assign(bytes.begin() + kKurHeaderBytes,
                           bytes.begin() + std::ptrdiff_t(kKurHeaderBytes + there));
    return contents;
}

bool ImportKur(ByteView bytes, const std::optional<HotSpot>& hot_spot, IndexedImage* shape,
               std::string* reason) {
    KurContents contents = ReadKur(bytes);
    if (!contents.hot_spot_read) {
        *reason = "the file ends inside its header";
        return false;
    }
    if (contents.width == 0 || contents.width > kMaxCursorSide || contents.height == 0 ||
        contents.height > kMaxCursorSide) {
        *reason = "invalid cursor size " + std::to_string(contents.width) + " x " +
                  std::to_string(contents.height);
        return false;
    }
    if (!contents.PixelsWhole()) {
        *reason = "the file ends inside its pixels";
        return false;
    }
    // Built aside, so a refused file leaves the caller's shape as it was.
    IndexedImage result;
    result.width = contents.width;
    result.height = contents.height;
    result.hot_x = hot_spot ? hot_spot->x : contents.hot_x;
    result.hot_y = hot_spot ? hot_spot->y : contents.hot_y;
    result.pixels = std::move(contents.pixels);
    *shape = std::move(result);
    return true;
}

Bytes ExportKur(const IndexedImage& shape) {
    // The length follows the pixel vector, not width x height, so the two must agree for the file
    // to read back whole.
    Bytes bytes(kKurHeaderBytes + shape.pixels.size());
    bytes[0] = uint8_t(shape.width);
    bytes[1] = uint8_t(shape.height);
    bytes[2] = uint8_t(int8_t(shape.hot_x));
    bytes[3] = uint8_t(int8_t(shape.hot_y));
    std::copy(shape.pixels.begin(), shape.pixels.end(), bytes.begin() + kKurHeaderBytes);
    return bytes;
}

}  // namespace formats
