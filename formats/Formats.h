// One entry to the interchange formats: recognising a file by its content,
// converting bytes to a shape and a shape to bytes in any of them, palette
// files, and the names of an Xcursor theme.
#pragma once

#include <string_view>

#include "formats/Cursor.h"

namespace formats {

enum class Format : uint8_t { Kur, Cur, Png, Xcursor };

// The format of a file being imported: a PNG signature, the Xcursor magic,
// a CUR/ICO header; otherwise a name ending in ".kur" (any case) makes it a
// .KUR. Nothing when none of these holds.
std::optional<Format> DetectFormat(ByteView bytes, std::string_view file_name);

bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, CursorShape* shape, std::string* reason);
// How a cursor is written for other systems (the editor's export dialog
// and the conversion's --size and --shadow).
struct ExportOptions {
    // The nominal size S of the square canvas of Xcursor and .CUR files (and
    // of PNG when given): 24, 32 or 48; 0 takes the smallest that holds the
    // cursor with its hot spot.
    int size = 0;
    // A soft drop shadow under the drawing.
    bool shadow = false;
};

// The shape as F2 saves it: 1..48 pixels each way, hot spot -128..127.
bool Export(Format format, const CursorShape& shape, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options = {});

// A palette file: the first 768 bytes of a file of at least that many.
bool ReadPalette(ByteView bytes, Palette* palette);

// The theme's index.theme for a theme of this name.
std::string ThemeIndex(std::string_view theme_name);
// The names desktops also look a pointer up by, for a cursor of this name
// (for left_ptr: default, arrow, top_left_arrow, left_arrow).
std::vector<std::string_view> ThemeAliases(std::string_view cursor_name);

}  // namespace formats
