// PNG in the page, which has no libpng: the format is recognised but
// neither read nor written here (the web build compiles this file instead of
// formats/Png.cpp). The page makes PNG files with the browser's own encoder
// (web/page.js).
#include "formats/Png.h"

#include <cstring>

namespace formats {
namespace {

constexpr const char* kNoPng =
    "the page reads a PNG only when it is uploaded, as the .KUR of the same name it makes "
    "of it; PNG files are written by the page's export PNG button";

}  // namespace

bool IsPng(ByteView bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool EncodePng(const RgbaImage&, Bytes*, std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool DecodePng(ByteView, int, RgbaImage*, bool*, std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool ExportPng(const IndexedImage&, const Palette&, const ExportOptions&, Bytes*,
               std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool ExportPng(const IndexedImage&, const Palette&, Bytes*, std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool ImportPng(ByteView, const Palette&, const std::optional<HotSpot>&, IndexedImage*,
               std::string* reason) {
    *reason = kNoPng;
    return false;
}

}  // namespace formats
