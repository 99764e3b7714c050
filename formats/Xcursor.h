// Xcursor files, the pointer images of X11 and Wayland desktops, written and
// read with libXcursor over memory buffers.
#pragma once

#include "formats/Cursor.h"

namespace formats {

bool IsXcursor(ByteView bytes);

// Two images: the cursor at its size and enlarged twice by nearest
// neighbour (hot spot doubled), each with its larger side as nominal size.
bool ExportXcursor(const IndexedImage& shape, const Palette& palette, Bytes* out,
                   std::string* reason);
// Every image of the file (premultiplied ARGB undone).
bool DecodeXcursor(ByteView bytes, std::vector<RgbaImage>* images, std::string* reason);
bool ImportXcursor(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
                   IndexedImage* shape, std::string* reason);

}  // namespace formats
