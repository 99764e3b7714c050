// Xcursor in the page, which has no libXcursor: the format is recognised but
// neither read nor written here (the web build compiles this file instead of
// formats/Xcursor.cpp). Xcursor files and themes are made by the installed
// program.
#include "formats/Xcursor.h"

#include <cstring>

namespace formats {
namespace {

constexpr const char* kNoXcursor =
    "Xcursor files and themes are made by the installed program (zuvrol --convert)";

}  // namespace

bool IsXcursor(ByteView bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "Xcur", 4) == 0;
}

bool EncodeXcursor(const std::vector<XcursorEntry>&, Bytes*, std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ExportXcursor(const IndexedImage&, const Palette&, const ExportOptions&, Bytes*,
                   std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ExportXcursor(const IndexedImage&, const Palette&, Bytes*, std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ExportXcursor(const Cursor&, const Palette&, const ExportOptions&, Bytes*,
                   std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool DecodeXcursor(ByteView, std::vector<RgbaImage>*, std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ImportXcursor(ByteView, const Palette&, const std::optional<HotSpot>&, IndexedImage*,
                   std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

bool ImportXcursor(ByteView, const Palette&, const std::optional<HotSpot>&, int, Cursor*,
                   std::string* reason) {
    *reason = kNoXcursor;
    return false;
}

}  // namespace formats
