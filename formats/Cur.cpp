// The .CUR writer and reader. Every size read from the file is checked
// against the bytes that are there before anything is allocated for it, so
// a declared size costs nothing the file does not hold.
#include "formats/Cur.h"

#include <algorithm>

#include "formats/Png.h"

namespace formats {
namespace {

constexpr size_t kHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr size_t kInfoHeaderBytes = 40;
// The format stores a side in one byte, 0 standing for 256.
constexpr int kMaxCurSide = 256;
// Cursor and icon files carry a handful of sizes; a file with more entries
// than this is taken for damaged rather than decoded into that many images.
constexpr size_t kMaxEntries = 64;

uint16_t U16(ByteView b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t U32(ByteView b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void Put16(Bytes* out, uint32_t value) {
    out->push_back(uint8_t(value));
    out->push_back(uint8_t(value >> 8));
}
void Put32(Bytes* out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A side as a directory entry stores it, 0 standing for 256.
int EntrySide(uint8_t stored) { return stored == 0 ? kMaxCurSide : stored; }

size_t Stride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

// Where an image's parts lie in its payload, from its header.
struct BitmapLayout {
    int width = 0, height = 0;
    int bits = 0;
    bool top_down = false;
    uint32_t colours = 0;  // entries of the colour table
    size_t table_at = 0, pixels_at = 0, mask_at = 0;
    size_t xor_stride = 0, and_stride = 0;
    bool has_mask = false;
    // The row of the image that stored row r is.
    int ImageRow(int r) const { return top_down ? r : height - 1 - r; }
    // Whether the mask clears pixel x of stored row r.
    bool Masked(ByteView payload, int r, int x) const {
        const size_t mask_row = mask_at + size_t(r) * and_stride;
        return has_mask && (payload[mask_row + x / 8] >> (7 - x % 8) & 1) != 0;
    }
};

// Reads and checks the header; false with the reason for a bitmap that
// cannot be decoded or whose parts do not fit in the payload.
bool ReadBitmapLayout(ByteView payload, BitmapLayout* layout, std::string* reason) {
    if (payload.size() < kInfoHeaderBytes) {
        *reason = "a bitmap header is cut short";
        return false;
    }
    const uint32_t header_size = U32(payload, 0);
    const auto width = int32_t(U32(payload, 4));
    const auto double_height = int32_t(U32(payload, 8));
    const int bits = U16(payload, 14);
    const uint32_t compression = U32(payload, 16);
    const uint32_t colours_used = U32(payload, 32);
    if (header_size < kInfoHeaderBytes || header_size > payload.size()) {
        *reason = "a bitmap header has an invalid length";
        return false;
    }
    // Icons are stored from the bottom up; a negative height (top down) is
    // taken as well.
    const bool top_down = double_height < 0;
    const int64_t height = (top_down ? -int64_t(double_height) : int64_t(double_height)) / 2;
    if (width <= 0 || width > kMaxCurSide || height <= 0 || height > kMaxCurSide) {
        *reason = "an image's declared size " + std::to_string(width) + " x " +
                  std::to_string(height) + " is not 1 to 256 pixels each way";
        return false;
    }
    if (compression != 0) {
        *reason = "compressed bitmaps are not supported";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        *reason = "unsupported colour depth of " + std::to_string(bits) + " bits";
        return false;
    }
    const uint32_t max_colours = bits <= 8 ? 1u << bits : 0;
    const uint32_t colours = bits <= 8 ? (colours_used != 0 ? colours_used : max_colours) : 0;
    if (colours > max_colours) {
        *reason = "a colour table is larger than its depth allows";
        return false;
    }
    BitmapLayout& l = *layout;
    l.width = width;
    l.height = int(height);
    l.bits = bits;
    l.top_down = top_down;
    l.colours = colours;
    l.table_at = header_size;
    l.pixels_at = l.table_at + size_t(colours) * 4;
    l.xor_stride = Stride(width, bits);
    l.and_stride = Stride(width, 1);
    l.mask_at = l.pixels_at + l.xor_stride * size_t(height);
    if (l.mask_at > payload.size()) {
        *reason = "an image's pixels run past the end of its data";
        return false;
    }
    // Some writers of 32-bit images leave the mask out.
    l.has_mask = l.mask_at + l.and_stride * size_t(height) <= payload.size();
    return true;
}

// The colour of pixel x of stored row r, with its alpha: a 32-bit image's
// own, else opaque unless the mask clears it.
void DecodePixel(ByteView payload, const BitmapLayout& l, int r, int x, uint8_t* out) {
    const size_t row = l.pixels_at + size_t(r) * l.xor_stride;
    uint8_t b = 0, g = 0, red = 0, a = 255;
    if (l.bits == 32) {
        const size_t at = row + size_t(x) * 4;
        b = payload[at], g = payload[at + 1], red = payload[at + 2], a = payload[at + 3];
    } else if (l.bits == 24) {
        const size_t at = row + size_t(x) * 3;
        b = payload[at], g = payload[at + 1], red = payload[at + 2];
    } else {
        const size_t bit = size_t(x) * l.bits;
        const uint32_t value =
            (payload[row + bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        // An index beyond the table is shown black.
        if (value < l.colours) {
            const size_t at = l.table_at + size_t(value) * 4;
            b = payload[at], g = payload[at + 1], red = payload[at + 2];
        }
    }
    if (l.bits != 32 && l.Masked(payload, r, x)) a = 0;
    out[0] = red, out[1] = g, out[2] = b, out[3] = a;
}

// Whether an 8-bit image's colour table holds the palette's colours, entry
// for entry (index 0, the transparent one, aside).
bool TableIsPalette(ByteView payload, const BitmapLayout& l, const Palette& palette) {
    if (l.bits != 8 || l.colours != 256) return false;
    for (int i = 1; i < 256; ++i) {
        const size_t at = l.table_at + size_t(i) * 4;
        const auto rgb = PaletteColour(palette, i);
        if (payload[at] != rgb[2] || payload[at + 1] != rgb[1] || payload[at + 2] != rgb[0]) {
            return false;
        }
    }
    return true;
}

// The stored indices of an image whose table is the palette; 0 where the
// mask clears a pixel.
void TakeIndices(ByteView payload, const BitmapLayout& l, RgbaImage* image) {
    image->indices.assign(size_t(l.width) * size_t(l.height), 0);
    for (int r = 0; r < l.height; ++r) {
        const size_t row = l.pixels_at + size_t(r) * l.xor_stride;
        const int y = l.ImageRow(r);
        for (int x = 0; x < l.width; ++x) {
            if (!l.Masked(payload, r, x)) {
                image->indices[size_t(y) * size_t(l.width) + size_t(x)] = payload[row + size_t(x)];
            }
        }
    }
}

bool DecodeBitmap(ByteView payload, const Palette* palette, RgbaImage* image, std::string* reason) {
    BitmapLayout l;
    if (!ReadBitmapLayout(payload, &l, reason)) return false;
    if (palette != nullptr && TableIsPalette(payload, l, *palette)) TakeIndices(payload, l, image);
    image->width = l.width;
    image->height = l.height;
    image->rgba.assign(size_t(l.width) * size_t(l.height) * 4, 0);
    bool any_alpha = false;
    for (int r = 0; r < l.height; ++r) {
        const int y = l.ImageRow(r);
        for (int x = 0; x < l.width; ++x) {
            uint8_t* out = &image->rgba[(size_t(y) * l.width + x) * 4];
            DecodePixel(payload, l, r, x, out);
            any_alpha |= l.bits == 32 && out[3] != 0;
        }
    }
    // A 32-bit image whose alpha is all zero is an old one that relies on
    // its mask.
    if (l.bits == 32 && !any_alpha) {
        for (int r = 0; r < l.height; ++r) {
            const int y = l.ImageRow(r);
            for (int x = 0; x < l.width; ++x) {
                image->rgba[(size_t(y) * l.width + x) * 4 + 3] = l.Masked(payload, r, x) ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace

bool IsCur(ByteView bytes) {
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0;
}

namespace {

// One entry's payload: the info header, the BGRA rows from the bottom up,
// then the AND mask (set where nothing is drawn).
void PutBitmap(const RgbaImage& image, Bytes* out) {
    const size_t xor_bytes = Stride(image.width, 32) * image.height;
    const size_t and_stride = Stride(image.width, 1);
    Put32(out, kInfoHeaderBytes);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height) * 2);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, uint32_t(xor_bytes + and_stride * image.height));
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, colours used and important
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            out->insert(out->end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t row = out->size();
        out->resize(row + and_stride, 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] == 0) {
                (*out)[row + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
    }
}

size_t BitmapBytes(const RgbaImage& image) {
    return kInfoHeaderBytes + (Stride(image.width, 32) + Stride(image.width, 1)) * image.height;
}

}  // namespace

bool EncodeCur(const std::vector<RgbaImage>& images, Bytes* out, std::string* reason) {
    out->clear();
    for (const RgbaImage& image : images) {
        if (image.width < 1 || image.width > kMaxCurSide || image.height < 1 ||
            image.height > kMaxCurSide) {
            *reason = "the cursor is larger than 256 x 256 with its hot spot";
            return false;
        }
    }
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, uint32_t(images.size()));
    size_t offset = kHeaderBytes + kEntryBytes * images.size();
    for (const RgbaImage& image : images) {
        out->push_back(uint8_t(image.width));  // 256 is stored as 0
        out->push_back(uint8_t(image.height));
        out->push_back(0);  // no colour table
        out->push_back(0);
        Put16(out, uint32_t(image.hot_x));
        Put16(out, uint32_t(image.hot_y));
        Put32(out, uint32_t(BitmapBytes(image)));
        Put32(out, uint32_t(offset));
        offset += BitmapBytes(image);
    }
    for (const RgbaImage& image : images) PutBitmap(image, out);
    return true;
}

bool ExportCur(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
               Bytes* out, std::string* reason) {
    std::vector<RgbaImage> images;
    int size = 0;
    return CanvasImages(ShapeToImage(shape, palette), options, &images, &size, reason) &&
           EncodeCur(images, out, reason);
}

bool ExportCur(const IndexedImage& shape, const Palette& palette, Bytes* out, std::string* reason) {
    return ExportCur(shape, palette, ExportOptions{}, out, reason);
}

bool DecodeCur(ByteView bytes, std::vector<RgbaImage>* images, std::string* reason) {
    return DecodeCur(bytes, CurDecodeOptions{}, images, reason);
}

bool DecodeCur(ByteView bytes, const CurDecodeOptions& options, std::vector<RgbaImage>* images,
               std::string* reason) {
    images->clear();
    if (!IsCur(bytes) || bytes.size() < kHeaderBytes) {
        *reason = "not a cursor or icon file";
        return false;
    }
    const bool cursor = bytes[2] == 2;
    const size_t count = U16(bytes, 4);
    if (count == 0) {
        *reason = "the file holds no image";
        return false;
    }
    if (count > kMaxEntries) {
        *reason = "the file declares " + std::to_string(count) + " images, more than " +
                  std::to_string(kMaxEntries);
        return false;
    }
    const size_t directory_end = kHeaderBytes + count * kEntryBytes;
    if (directory_end > bytes.size()) {
        *reason = "the directory runs past the end of the file";
        return false;
    }
    // Entries cannot share their data: together they hold no more than the
    // file after its directory, so the images decoded stay in proportion to
    // the file.
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeaderBytes + i * kEntryBytes;
        const uint32_t size = U32(bytes, entry + 8);
        const uint32_t offset = U32(bytes, entry + 12);
        if (uint64_t(offset) + size > bytes.size() || offset < directory_end) {
            *reason = "image " + std::to_string(i + 1) + "'s data lies outside the file";
            return false;
        }
        total += size;
    }
    if (total > bytes.size() - directory_end) {
        *reason = "the images' data overlap";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeaderBytes + i * kEntryBytes;
        if (options.width != 0 && (EntrySide(bytes[entry]) != options.width ||
                                   EntrySide(bytes[entry + 1]) != options.height)) {
            continue;
        }
        const ByteView payload = bytes.subspan(U32(bytes, entry + 12), U32(bytes, entry + 8));
        RgbaImage& image = images->emplace_back();
        bool has_hot_spot = false;
        const bool ok = IsPng(payload)
                            ? DecodePng(payload, kMaxCurSide, &image, &has_hot_spot, reason)
                            : DecodeBitmap(payload, options.palette, &image, reason);
        if (!ok) {
            if (count > 1) *reason = "image " + std::to_string(i + 1) + ": " + *reason;
            images->clear();
            return false;
        }
        image.hot_x = cursor ? U16(bytes, entry + 4) : 0;
        image.hot_y = cursor ? U16(bytes, entry + 6) : 0;
    }
    return true;
}

bool EncodeIndexedCur(const IndexedImage& shape, const Palette& palette, Bytes* out,
                      std::string* reason) {
    const HotSpotPadding pad = PadToHotSpot(shape.width, shape.height, shape.hot_x, shape.hot_y);
    const int pad_left = pad.left, pad_top = pad.top, width = pad.width, height = pad.height;
    if (width > kMaxCurSide || height > kMaxCurSide) {
        *reason = "the cursor is larger than 256 x 256 with its hot spot";
        return false;
    }
    const size_t xor_stride = Stride(width, 8), and_stride = Stride(width, 1);
    const size_t payload = kInfoHeaderBytes + 256 * 4 + (xor_stride + and_stride) * height;
    out->clear();
    out->reserve(kHeaderBytes + kEntryBytes + payload);
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, 1);
    out->push_back(uint8_t(width));  // 256 is stored as 0
    out->push_back(uint8_t(height));
    out->push_back(0);  // 256 colours
    out->push_back(0);
    Put16(out, uint32_t(shape.hot_x + pad_left));
    Put16(out, uint32_t(shape.hot_y + pad_top));
    Put32(out, uint32_t(payload));
    Put32(out, uint32_t(kHeaderBytes + kEntryBytes));

    Put32(out, kInfoHeaderBytes);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height) * 2);
    Put16(out, 1);  // planes
    Put16(out, 8);  // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, uint32_t((xor_stride + and_stride) * height));
    Put32(out, 0);  // resolution
    Put32(out, 0);
    Put32(out, 256);  // colours used
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        const auto rgb = PaletteColour(palette, i);
        out->insert(out->end(), {rgb[2], rgb[1], rgb[0], 0});
    }
    // The index of padded pixel (x, y), 0 outside the shape.
    auto index = [&](int x, int y) -> uint8_t {
        const int sx = x - pad_left, sy = y - pad_top;
        if (sx < 0 || sy < 0 || sx >= shape.width || sy >= shape.height) return 0;
        return shape.pixels[size_t(sy) * size_t(shape.width) + size_t(sx)];
    };
    for (int y = height - 1; y >= 0; --y) {
        const size_t row = out->size();
        out->resize(row + xor_stride, 0);
        for (int x = 0; x < width; ++x) (*out)[row + size_t(x)] = index(x, y);
    }
    for (int y = height - 1; y >= 0; --y) {
        const size_t row = out->size();
        out->resize(row + and_stride, 0);
        for (int x = 0; x < width; ++x) {
            if (index(x, y) == 0) (*out)[row + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return true;
}

bool ImportCur(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               IndexedImage* shape, std::string* reason) {
    std::vector<RgbaImage> images;
    if (!DecodeCur(bytes, &images, reason)) return false;
    return ImagesToShape(images, palette, hot_spot, shape, reason);
}

}  // namespace formats
