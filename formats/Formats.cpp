#include "formats/Formats.h"

#include <algorithm>
#include <cctype>

#include "formats/Cur.h"
#include "formats/Kur.h"
#include "formats/Png.h"
#include "formats/Xcursor.h"

namespace formats {
namespace {

bool EndsWithKur(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return std::equal(tail.begin(), tail.end(), ".kur", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

struct AliasGroup {
    std::string_view name;
    std::vector<std::string_view> aliases;
};

// The names X11 toolkits, GTK, Qt and the CSS cursor keywords ask a theme
// for, grouped under the core X cursor name they stand for.
const std::vector<AliasGroup>& AliasGroups() {
    static const std::vector<AliasGroup> groups = {
        {"left_ptr", {"default", "arrow", "top_left_arrow", "left_arrow"}},
        {"hand2", {"pointer", "hand1", "hand", "pointing_hand"}},
        {"xterm", {"text", "ibeam"}},
        {"watch", {"wait"}},
        {"left_ptr_watch", {"progress"}},
        {"crosshair", {"cross", "tcross"}},
        {"question_arrow", {"help", "whats_this"}},
        {"fleur", {"move", "all-scroll", "size_all"}},
        {"sb_h_double_arrow", {"ew-resize", "col-resize", "size_hor"}},
        {"sb_v_double_arrow", {"ns-resize", "row-resize", "size_ver"}},
        {"circle", {"not-allowed", "no-drop", "forbidden"}},
        {"pencil", {"draft"}},
    };
    return groups;
}

}  // namespace

std::optional<Format> DetectFormat(ByteView bytes, std::string_view file_name) {
    if (IsPng(bytes)) return Format::Png;
    if (IsXcursor(bytes)) return Format::Xcursor;
    if (IsCur(bytes)) return Format::Cur;
    if (EndsWithKur(file_name)) return Format::Kur;
    return std::nullopt;
}

bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, CursorShape* shape, std::string* reason) {
    switch (format) {
        case Format::Kur:
            return ImportKur(bytes, hot_spot, shape, reason);
        case Format::Cur:
            return ImportCur(bytes, palette, hot_spot, shape, reason);
        case Format::Png:
            return ImportPng(bytes, palette, hot_spot, shape, reason);
        case Format::Xcursor:
            return ImportXcursor(bytes, palette, hot_spot, shape, reason);
    }
    return false;
}

bool Export(Format format, const CursorShape& shape, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options) {
    (void)options;
    switch (format) {
        case Format::Kur:
            *out = ExportKur(shape);
            return true;
        case Format::Cur:
            return ExportCur(shape, palette, out, reason);
        case Format::Png:
            return ExportPng(shape, palette, out, reason);
        case Format::Xcursor:
            return ExportXcursor(shape, palette, out, reason);
    }
    return false;
}

bool ReadPalette(ByteView bytes, Palette* palette) {
    if (bytes.size() < palette->size()) return false;
    std::copy_n(bytes.begin(), palette->size(), palette->begin());
    return true;
}

std::string ThemeIndex(std::string_view theme_name) {
    // A name is one line of the file whatever the directory was called.
    std::string name(theme_name);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return "[Icon Theme]\nName=" + name + "\nComment=Mouse pointers drawn with Zuvrol\n";
}

std::vector<std::string_view> ThemeAliases(std::string_view cursor_name) {
    for (const AliasGroup& group : AliasGroups()) {
        if (group.name == cursor_name) return group.aliases;
    }
    return {};
}

}  // namespace formats
