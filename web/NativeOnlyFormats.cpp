// PNG and Xcursor in the page: the page has neither libpng nor libXcursor,
// so these two formats of formats/ are recognised but neither read nor
// written here. The page makes PNG files with the browser's own encoder
// (web/page.js); Xcursor files and themes are made by the installed program.
#include <cstring>

#include "formats/Png.h"
#include "formats/Xcursor.h"

namespace formats {
namespace {

constexpr const char* kNoPng =
    "PNG cursors are read and written by the installed program (zuvrol --convert); "
    "the page exports PNG with its own button";
constexpr const char* kNoXcursor =
    "Xcursor files and themes are made by the installed program (zuvrol --convert)";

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

bool ExportPng(const CursorShape&, const Palette&, Bytes*, std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool ImportPng(ByteView, const Palette&, const std::optional<HotSpot>&, CursorShape*,
               std::string* reason) {
    *reason = kNoPng;
    return false;
}

bool IsXcursor(ByteView bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "Xcur", 4) == 0;
}

bool ExportXcursor(const CursorShape&, const Palette&, Bytes*, std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool DecodeXcursor(ByteView, std::vector<RgbaImage>*, std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ImportXcursor(ByteView, const Palette&, const std::optional<HotSpot>&, CursorShape*,
                   std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

}  // namespace formats
