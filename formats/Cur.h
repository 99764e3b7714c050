// Windows cursor files (.CUR) and icon files read as cursors (.ICO).
//
// Layout (little-endian): a 6-byte header (0, type 2 for a cursor or 1 for
// an icon, the entry count), one 16-byte directory entry per image (width
// and height bytes, 0 meaning 256; two bytes of colour count and reserved;
// in a cursor the hot spot x and y as 16-bit values; the payload's size and
// offset), then the payloads. A payload is a PNG file or a bitmap without
// its file header: the 40-byte (or longer) info header, a colour table for
// 1, 4 and 8 bits, the pixels from the bottom row up with each row padded
// to 4 bytes, then the 1-bit AND mask (1 = transparent) the same way. The
// info header gives twice the image's height, for the pixels and the mask.
#pragma once

#include "formats/Canvas.h"
#include "formats/Cursor.h"

namespace formats {

// The CUR/ICO header, types 1 and 2.
bool IsCur(ByteView bytes);

// The cursor on its canvas (formats/Canvas.h): three square entries of S,
// 2S and 3S pixels, 32-bit BGRA each with its AND mask, the hot spot in the
// directory. Windows picks the entry by the screen's scale.
bool ExportCur(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
               Bytes* out, std::string* reason);
bool ExportCur(const IndexedImage& shape, const Palette& palette, Bytes* out, std::string* reason);
// The file holding these images as its entries, in this order (each 1 to
// 256 pixels each way, the hot spot inside).
bool EncodeCur(const std::vector<RgbaImage>& images, Bytes* out, std::string* reason);
// Every entry of the file, bitmaps of 1, 4, 8, 24 and 32 bits and PNG
// payloads; the hot spot of an icon (type 1) is (0, 0).
bool DecodeCur(ByteView bytes, std::vector<RgbaImage>* images, std::string* reason);
struct CurDecodeOptions {
    // 8-bit entries whose colour table is this palette keep their indices
    // (RgbaImage::indices).
    const Palette* palette = nullptr;
    // Only the entries the directory gives this size (0: every entry).
    int width = 0, height = 0;
};
bool DecodeCur(ByteView bytes, const CurDecodeOptions& options, std::vector<RgbaImage>* images,
               std::string* reason);
// One 8-bit entry of the shape's indices with the palette as its colour
// table and the AND mask clearing index 0, the hot spot in the directory
// (the shape padded to hold it, as ShapeToImage does): the frames of an
// .ANI, whose indices come back as they were.
bool EncodeIndexedCur(const IndexedImage& shape, const Palette& palette, Bytes* out,
                      std::string* reason);
bool ImportCur(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               IndexedImage* shape, std::string* reason);

}  // namespace formats
