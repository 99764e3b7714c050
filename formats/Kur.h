// Zuvrol's own cursor files (.KUR): width, height, the signed hot spot, then
// width x height palette indices, one byte each. The editor writes and
// loads sizes of 1 to 48 in both directions; bytes after the pixels are
// never read.
#pragma once

#include "formats/Cursor.h"

namespace formats {

// A hot spot given by the caller replaces the stored one.
bool ImportKur(ByteView bytes, const std::optional<HotSpot>& hot_spot, CursorShape* shape,
               std::string* reason);
// The shape must be 1..255 pixels each way, its hot spot within -128..127.
Bytes ExportKur(const CursorShape& shape);

}  // namespace formats
