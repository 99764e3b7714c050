// Uploads the editor cannot open as they are: a .CUR, .ICO or .ANI file of
// drive D:, or the pixels of a PNG the page's browser decoded (the page has
// no libpng), imported as `zuvrol --convert` imports them (the power-on
// palette, nearest colours, the file's own hot spot) and written beside
// the upload as a .KUR the editor loads.
#include "host/WebImport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/Formats.h"
#include "formats/Png.h"
#include "host/WebInternal.h"
#include "platform/Dac.h"
#include "platform/HostFiles.h"

namespace host::web {
namespace {

// The import's temporary file beside the .KUR. A name of its own: the
// replacement's unique names (mkostemp) fail their lock in the page's file
// system.
constexpr const char* kImportTempName = "ZUVIMPRT.TMP";

formats::Palette ConversionPalette() {
    formats::Palette palette;
    std::copy_n(platform::VgaDefaultPalette(), palette.size(), palette.begin());
    return palette;
}

bool WriteKur(const formats::Cursor& cursor, const std::string& kur_path, std::string* reason) {
    formats::Bytes out;
    if (!formats::Export(formats::Format::Kur, cursor, ConversionPalette(), &out, reason)) {
        return false;
    }
    if (platform::HostReplaceFile(kur_path, out.data(), out.size(), kImportTempName) != 0) {
        *reason = "its .KUR could not be written on drive D:";
        return false;
    }
    return true;
}

bool ImportFile(const std::string& path, const std::string& kur_path, std::string* reason) {
    formats::Bytes bytes;
    if (!ReadPageFile(path, &bytes, reason)) return false;
    const std::optional<formats::Format> format = formats::DetectFormat(bytes, path);
    if (!format || *format == formats::Format::Png || *format == formats::Format::Kur) {
        *reason = "it is not a .CUR, .ICO, .ANI or Xcursor file";
        return false;
    }
    formats::Cursor cursor;
    return formats::Import(*format, bytes, ConversionPalette(), std::nullopt, &cursor, reason) &&
           WriteKur(cursor, kur_path, reason);
}

bool ImportImage(const uint8_t* rgba, int width, int height, int hot_x, int hot_y,
                 const std::string& kur_path, std::string* reason) {
    if (width <= 0 || height <= 0 || width > formats::kMaxPngSide ||
        height > formats::kMaxPngSide) {
        *reason = "the picture is larger than " + std::to_string(formats::kMaxPngSide) +
                  " pixels each way";
        return false;
    }
    std::vector<formats::RgbaImage> images(1);
    formats::RgbaImage& image = images[0];
    image.width = width;
    image.height = height;
    image.hot_x = hot_x;
    image.hot_y = hot_y;
    image.rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    formats::IndexedImage shape;
    return formats::ImagesToShape(images, ConversionPalette(), std::nullopt, &shape, reason) &&
           WriteKur(formats::CursorOf(std::move(shape)), kur_path, reason);
}

}  // namespace

bool ReadPageFile(const std::string& path, formats::Bytes* bytes, std::string* reason) {
    const platform::HostRead read = platform::HostReadFile(path, kMaxPageFileBytes, bytes);
    if (read.regular && read.failure == platform::HostReadFailure::TooLarge) {
        *reason = "it is larger than 16 MB, which no cursor file is";
        return false;
    }
    *reason = "it cannot be read";
    return read.regular && read.failure == platform::HostReadFailure::None;
}

void RunPageRequests() {
    int32_t meta[8] = {};
    while (zuvrol_web_next_request(meta) != 0) {
        char* path = reinterpret_cast<char*>(intptr_t(meta[1]));
        char* kur_path = reinterpret_cast<char*>(intptr_t(meta[2]));
        uint8_t* rgba = reinterpret_cast<uint8_t*>(intptr_t(meta[3]));
        std::string reason;
        const bool ok =
            meta[0] == 0 ? ImportFile(path, kur_path, &reason)
                         : ImportImage(rgba, meta[4], meta[5], meta[6], meta[7], kur_path, &reason);
        std::free(path);
        std::free(kur_path);
        std::free(rgba);
        zuvrol_web_request_done(ok ? nullptr : reason.c_str());
    }
}

}  // namespace host::web
