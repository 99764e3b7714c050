/*
 * Turns a four-byte header and raw palette indices into a shape and back, copying the pixels
 * unchanged both ways. Import checks the sizes before it reads the pixels and fills the caller's
 * shape only on success.
 */
#include "formats/Kur.h"

#include <algorithm>

namespace formats {

bool ImportKur(ByteView bytes, const std::optional<HotSpot>& hot_spot, CursorShape* shape,
               std::string* reason) {
    if (bytes.size() < 4) {
        *reason = "the file ends inside its header";
        return false;
    }
    const int width = bytes[0], height = bytes[1];
    if (width == 0 || width > kMaxCursorSide || height == 0 || height > kMaxCursorSide) {
        *reason = "invalid cursor size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const size_t size = size_t(width) * size_t(height);
    // The first check keeps this subtraction from wrapping. A 48 x 48 cursor needs 2304 pixel
    // bytes, 2308 with the header.
    if (bytes.size() - 4 < size) {
        *reason = "the file ends inside its pixels";
        return false;
    }
    CursorShape result;
    result.width = width;
    result.height = height;
    // The stored byte is read as signed: 0xFD is -3, a hot spot left of the pixels.
    result.hot_x = hot_spot ? hot_spot->x : int8_t(bytes[2]);
    result.hot_y = hot_spot ? hot_spot->y : int8_t(bytes[3]);
    result.pixels.assign(bytes.begin() + 4, bytes.begin() + 4 + std::ptrdiff_t(size));
    *shape = std::move(result);
    return true;
}

Bytes ExportKur(const CursorShape& shape) {
    Bytes bytes(4 + shape.pixels.size());
    bytes[0] = uint8_t(shape.width);
    bytes[1] = uint8_t(shape.height);
    bytes[2] = uint8_t(int8_t(shape.hot_x));
    bytes[3] = uint8_t(int8_t(shape.hot_y));
    std::copy(shape.pixels.begin(), shape.pixels.end(), bytes.begin() + 4);
    return bytes;
}

}  // namespace formats
