// Xcursor files, the pointer images of X11 and Wayland desktops, written and
// read with libXcursor over memory buffers.
#pragma once

#include "formats/Canvas.h"
#include "formats/Cursor.h"

namespace formats {

bool IsXcursor(ByteView bytes);

// One image of a file. The frames of an animation are consecutive entries
// of one nominal size, each with its delay.
struct XcursorEntry {
    RgbaImage image;  // straight (not premultiplied) alpha
    int nominal_size = 0;
    int delay_ms = 0;
};

// The file holding these images in this order.
bool EncodeXcursor(const std::vector<XcursorEntry>& entries, Bytes* out, std::string* reason);

// The cursor on its canvas (formats/Canvas.h) at 1x, 2x and 3x, nominal
// sizes S, 2S and 3S.
bool ExportXcursor(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
                   Bytes* out, std::string* reason);
bool ExportXcursor(const IndexedImage& shape, const Palette& palette, Bytes* out,
                   std::string* reason);
// Every frame with its delay, on the canvas at 1x, 2x and 3x.
bool ExportXcursor(const Cursor& cursor, const Palette& palette, const ExportOptions& options,
                   Bytes* out, std::string* reason);
// Every image of the file (premultiplied ARGB undone).
bool DecodeXcursor(ByteView bytes, std::vector<RgbaImage>* images, std::string* reason);
// Every frame of the size chosen (the images of one nominal size, in order,
// are an animation's frames).
bool ImportXcursor(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
                   int preferred_size, Cursor* cursor, std::string* reason);
bool ImportXcursor(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
                   IndexedImage* shape, std::string* reason);

}  // namespace formats
