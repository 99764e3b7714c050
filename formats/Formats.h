// One entry to the interchange formats: recognising a file by its content,
// converting bytes to a shape and a shape to bytes in any of them, palette
// files, and the names of an Xcursor theme.
#pragma once

#include <string_view>

#include "formats/Canvas.h"
#include "formats/Cursor.h"

namespace formats {

// An icon file (.ICO) is read as a cursor whose hot spot is (0, 0); it is
// never written.
enum class Format : uint8_t { Kur, Ani, Cur, Ico, Png, Xcursor };

// The format a file name means by its extension: .KUR, .ANI, .CUR, .ICO and
// .PNG, in any case. Xcursor files have no extension of their own; they
// are asked for by --format. The one place that decides this.
std::optional<Format> FormatFromName(std::string_view name);

// The format of a file being imported: a PNG signature, the Xcursor magic,
// a CUR/ICO header, a RIFF ACON; otherwise a name that means .KUR makes it
// a .KUR.
// Nothing when none of these holds.
std::optional<Format> DetectFormat(ByteView bytes, std::string_view file_name);

// Every frame of the file; a still file gives one frame. Of the sizes a
// file holds, the one nearest to preferred_size is taken
// (formats/ImageChoice.h), once for a whole animation.
bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, Cursor* cursor, std::string* reason,
            int preferred_size = kDefaultImportSize);

// Every frame the format can hold; a still format takes the first.
bool Export(Format format, const Cursor& cursor, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options = {});

// The same for one picture: the first frame of an import.
bool Import(Format format, ByteView bytes, const Palette& palette,
            const std::optional<HotSpot>& hot_spot, IndexedImage* shape, std::string* reason);
// The shape as F2 saves it: 1..48 pixels each way, hot spot -128..127.
bool Export(Format format, const IndexedImage& shape, const Palette& palette, Bytes* out,
            std::string* reason, const ExportOptions& options = {});

// A palette file: the first 768 bytes of a file of at least that many.
bool ReadPalette(ByteView bytes, Palette* palette);

// The index.theme of a pointer theme of this name whose missing pointers
// come from the theme `inherits`.
std::string ThemeIndex(std::string_view theme_name, std::string_view inherits);

}  // namespace formats
