// The reader of indexed PNG screenshots, which the tests compare with their
// golden images, on any bytes: an image it accepts has every pixel and at
// most 256 colours, and the bytes could have held its rows.
#include <cstdlib>
#include <string>

#include "host/IndexedPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Picture image;
    std::string error;
    if (!host::ReadIndexedPngBytes(data, size, &image, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        image.indices.size() != size_t(image.width) * size_t(image.height) ||
        image.palette.size() > 768 || image.palette.size() % 3 != 0 ||
        image.indices.size() > size * 1032)
        std::abort();
    return 0;
}
