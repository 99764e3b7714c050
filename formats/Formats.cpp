/*
 * Routes each interchange format to its own reader or writer. Imports all pass through the Cursor
 * overload: KUR and PNG yield one picture that is wrapped as a single frame, the other formats
 * fill the cursor themselves, and the single-picture import then takes frame 0. Exports split the
 * other way: ANI and Xcursor receive the whole cursor, any other format gets frame 0 through the
 * single-picture overload. No state is kept between calls.
 */
#include "formats/Formats.h"

#include <algorithm>
#include <cctype>

#include "formats/Ani.h"
#include "formats/Cur.h"
#include "formats/Kur.h"
#include "formats/Png.h"
#include "formats/Xcursor.h"

namespace formats {
namespace {

// The extension of the name's last part, in upper case ("" without one).
// DOS names end their directories with a backslash, host names with a
// slash; either is taken.
std::string UpperExtension(std::string_view name) {
    // The directory is cut off first so that a dot in it is not taken for an extension:
    // "C:\ART.OLD\HAND" leaves "HAND", which has none. The colon covers "A:HAND.KUR".
    const size_t last = name.find_last_of("/\\:");
    const std::string_view part = last == std::string_view::npos ? name : name.substr(last + 1);
    const size_t dot = part.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(part.substr(dot));
    // toupper is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

std::optional<Format> FormatFromName(std::string_view name) {
    const std::string extension = UpperExtension(name);
    if (extension == ".KUR") return Format::Kur;
    if (extension == ".CUR") return Format::Cur;
    if (extension == ".ICO") return Format::Ico;
    if (extension == ".PNG") return Format::Png;
    if (extension == ".ANI") return Format::Ani;
    return std::nullopt;
}

std::optional<Format> DetectFormat(ByteView bytes, std::string_view file_name) {
    if (IsPng(bytes)) return Format::Png;
    if (IsXcursor(bytes)) return Format::Xcursor;
    // Icon files come back as Cur too; Import handles both in one branch, so the difference has no
    // effect there.
    if (IsCur(bytes)) return Format::Cur;
    if (IsAni(bytes)) return Format::Ani;
    // A .KUR has no signature, so its name decides, and only after every content check has failed.
    // Other extensions are not believed: a .PNG name without the signature gives nothing.
    if (FormatFromName(file_name) == Format::Kur) return Format::Kur;
    return std::nullopt;
}

bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, IndexedImage* shape, std::string* reason) {
    Cursor cursor;
    // The Cursor pointer selects the other overload, with the default preferred size. The shape is
    // written only after success.
    if (!Import(format, bytes, palette, hot_spot, &cursor, reason)) return false;
    *shape = FrameImage(cursor, 0);
    return true;
}

bool Export(Format format, const IndexedImage& shape, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options) {
    switch (format) {
        case Format::Kur:
            *out = ExportKur(shape);
            return true;
        case Format::Cur:
            return ExportCur(shape, palette, options, out, reason);
        case Format::Ico:
            *reason = "icon files are read, never written";
            return false;
        case Format::Ani:
            // The shape becomes one frame with the default delay of 100 ms.
            return ExportAni(CursorOf(shape), palette, out, reason);
        case Format::Png:
            return ExportPng(shape, palette, options, out, reason);
        case Format::Xcursor:
            return ExportXcursor(shape, palette, options, out, reason);
    }
    return false;
}

bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, Cursor* cursor, std::string* reason,
            int preferred_size) {
    // Filled only by the branches that break; the others return with the cursor already written.
    IndexedImage shape;
    switch (format) {
        case Format::Kur:
            if (!ImportKur(bytes, hot_spot, &shape, reason)) return false;
            break;
        case Format::Cur:
        case Format::Ico: {
            std::vector<RgbaImage> images;
            if (!DecodeCur(bytes, &images, reason)) return false;
            ImageSizes sizes;
            // Each image is a size of its own with one frame, so three images give three sizes to
            // choose from, not an animation of three frames.
            for (RgbaImage& image : images) sizes.push_back({std::move(image)});
            return ImagesToCursor(sizes, palette, hot_spot, preferred_size, cursor, reason);
        }
        case Format::Ani:
            return ImportAni(bytes, palette, hot_spot, preferred_size, cursor, reason);
        case Format::Png:
            if (!ImportPng(bytes, palette, hot_spot, &shape, reason)) return false;
            break;
        case Format::Xcursor:
            return ImportXcursor(bytes, palette, hot_spot, preferred_size, cursor, reason);
    }
    *cursor = CursorOf(std::move(shape));
    return true;
}

bool Export(Format format, const Cursor& cursor, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options) {
    // Must come before FrameImage below, which is asked for frame 0.
    if (cursor.frames.empty()) {
        *reason = "the cursor has no frame";
        return false;
    }
    if (format == Format::Ani) return ExportAni(cursor, palette, out, reason);
    if (format == Format::Xcursor) return ExportXcursor(cursor, palette, options, out, reason);
    // Passing an IndexedImage selects the single-picture overload, so this does not call itself.
    return Export(format, FrameImage(cursor, 0), palette, out, reason, options);
}

bool ReadPalette(ByteView bytes, Palette* palette) {
    // A short file leaves the palette untouched. Values are copied as they are; Scale6To8 later
    // masks off the top two bits.
    if (bytes.size() < palette->size()) return false;
    std::copy_n(bytes.begin(), palette->size(), palette->begin());
    return true;
}

std::string ThemeIndex(std::string_view theme_name, std::string_view inherits) {
    // A name is one line of the file whatever the directory was called.
    auto line = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            // A line break in a name would otherwise start a new key in the file. The cast keeps
            // bytes from 0x80 up, as in UTF-8 names, from counting as negative and being replaced.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
        }
        return out;
    };
    return "[Icon Theme]\nName=" + line(theme_name) +
           "\nComment=Mouse pointers drawn with Zuvrol\nInherits=" + line(inherits) + "\n";
}

}  // namespace formats
