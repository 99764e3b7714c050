// libXcursor reads and writes through an XcursorFile whose three callbacks
// work on a byte buffer here, so nothing touches the file system.
//
// The file's layout (little-endian 32-bit values): "Xcur", the header's
// length, a version and the number of table entries, then per entry its
// type, subtype (the nominal size for images) and position. An image chunk
// holds its header length, type, nominal size, version, width, height, hot
// spot x and y, the frame delay, then width x height premultiplied ARGB
// pixels. libXcursor allocates each image from its declared size before it
// reads the pixels, so the declared sizes are held against the file's length
// first: all images together can need no more than the file holds.
#include "formats/Xcursor.h"

#include <X11/Xcursor/Xcursor.h>
// X11's headers define IndexedImage (a query class) as a macro; nothing here
// wants it.
#undef IndexedImage

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace formats {
namespace {

constexpr size_t kFileHeaderBytes = 16;
constexpr size_t kTocEntryBytes = 12;
constexpr size_t kImageHeaderBytes = 36;
// Themes hold a few sizes of a few dozen animation frames each; a file with
// more images than this is taken for damaged, since choosing among its
// images compares them in pairs.
constexpr uint32_t kMaxImages = 512;

uint32_t U32(ByteView b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

struct Buffer {
    Bytes* bytes = nullptr;         // written to, when writing
    const uint8_t* data = nullptr;  // read from, when reading
    size_t size = 0, position = 0;
};

int ReadBuffer(XcursorFile* file, unsigned char* out, int length) {
    auto* buffer = static_cast<Buffer*>(file->closure);
    if (length <= 0 || buffer->position >= buffer->size) return 0;
    const size_t n = std::min(size_t(length), buffer->size - buffer->position);
    std::memcpy(out, buffer->data + buffer->position, n);
    buffer->position += n;
    return int(n);
}

int WriteBuffer(XcursorFile* file, unsigned char* data, int length) {
    auto* buffer = static_cast<Buffer*>(file->closure);
    if (length <= 0) return 0;
    if (buffer->position + size_t(length) > buffer->bytes->size()) {
        buffer->bytes->resize(buffer->position + size_t(length));
    }
    std::memcpy(buffer->bytes->data() + buffer->position, data, size_t(length));
    buffer->position += size_t(length);
    buffer->size = buffer->bytes->size();
    return length;
}

// Returns 0, or EOF for a place outside the buffer, as fseek's callers in
// libXcursor expect.
int SeekBuffer(XcursorFile* file, long offset, int whence) {
    auto* buffer = static_cast<Buffer*>(file->closure);
    long base = 0;
    if (whence == SEEK_CUR) base = long(buffer->position);
    if (whence == SEEK_END) base = long(buffer->size);
    const long target = base + offset;
    if (target < 0 || size_t(target) > buffer->size) return EOF;
    buffer->position = size_t(target);
    return 0;
}

uint8_t Premultiply(uint32_t value, uint32_t alpha) { return uint8_t((value * alpha + 127) / 255); }

XcursorImage* MakeImage(const XcursorEntry& entry) {
    const RgbaImage& rgba = entry.image;
    XcursorImage* image = XcursorImageCreate(rgba.width, rgba.height);
    if (image == nullptr) return nullptr;
    image->size = XcursorDim(entry.nominal_size);
    image->xhot = XcursorDim(rgba.hot_x);
    image->yhot = XcursorDim(rgba.hot_y);
    image->delay = XcursorUInt(entry.delay_ms);
    for (size_t i = 0; i < size_t(rgba.width) * rgba.height; ++i) {
        const uint8_t* p = &rgba.rgba[i * 4];
        image->pixels[i] = XcursorPixel(p[3]) << 24 | XcursorPixel(Premultiply(p[0], p[3])) << 16 |
                           XcursorPixel(Premultiply(p[1], p[3])) << 8 | Premultiply(p[2], p[3]);
    }
    return image;
}

uint8_t Unpremultiply(uint32_t value, uint32_t alpha) {
    if (alpha == 0) return 0;
    return uint8_t(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

// The declared sizes of every image against the bytes the file holds.
bool CheckDeclaredSizes(ByteView bytes, std::string* reason) {
    if (bytes.size() < kFileHeaderBytes) {
        *reason = "the file ends inside its header";
        return false;
    }
    const uint32_t header = U32(bytes, 4);
    const uint32_t entries = U32(bytes, 12);
    if (header < kFileHeaderBytes || header > bytes.size() ||
        uint64_t(entries) * kTocEntryBytes > bytes.size() - header) {
        *reason = "the table of contents runs past the end of the file";
        return false;
    }
    if (entries == 0) {
        *reason = "the file holds no image";
        return false;
    }
    uint64_t total = 0;
    uint32_t images = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = header + size_t(i) * kTocEntryBytes;
        if (U32(bytes, entry) != XCURSOR_IMAGE_TYPE) continue;
        if (++images > kMaxImages) {
            *reason = "the file holds more than " + std::to_string(kMaxImages) + " images";
            return false;
        }
        const uint32_t position = U32(bytes, entry + 8);
        if (uint64_t(position) + kImageHeaderBytes > bytes.size()) {
            *reason = "image " + std::to_string(i + 1) + " lies past the end of the file";
            return false;
        }
        const uint64_t width = U32(bytes, position + 16);
        const uint64_t height = U32(bytes, position + 20);
        const uint64_t need = width * height * 4;
        if (width > XCURSOR_IMAGE_MAX_SIZE || height > XCURSOR_IMAGE_MAX_SIZE ||
            need > bytes.size() - position - kImageHeaderBytes) {
            *reason = "image " + std::to_string(i + 1) + "'s declared size " +
                      std::to_string(width) + " x " + std::to_string(height) +
                      " needs more pixels than the file holds";
            return false;
        }
        total += need;
    }
    if (total > bytes.size()) {
        *reason = "the images' pixels overlap";
        return false;
    }
    return true;
}

}  // namespace

bool IsXcursor(ByteView bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "Xcur", 4) == 0;
}

bool EncodeXcursor(const std::vector<XcursorEntry>& entries, Bytes* out, std::string* reason) {
    out->clear();
    XcursorImages* images = XcursorImagesCreate(int(entries.size()));
    XcursorComments* comments = XcursorCommentsCreate(0);
    bool ok = images != nullptr && comments != nullptr && !entries.empty();
    for (size_t i = 0; i < entries.size() && ok; ++i) {
        XcursorImage* image = MakeImage(entries[i]);
        ok = image != nullptr;
        if (ok) images->images[images->nimage++] = image;
    }
    Buffer buffer{out};
    XcursorFile file{&buffer, ReadBuffer, WriteBuffer, SeekBuffer};
    ok = ok && XcursorXcFileSave(&file, comments, images);
    if (comments != nullptr) XcursorCommentsDestroy(comments);
    if (images != nullptr) XcursorImagesDestroy(images);
    if (!ok) {
        out->clear();
        *reason = "libXcursor could not write the cursor";
    }
    return ok;
}

bool ExportXcursor(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
                   Bytes* out, std::string* reason) {
    std::vector<RgbaImage> images;
    int size = 0;
    if (!CanvasImages(ShapeToImage(shape, palette), options, &images, &size, reason)) return false;
    std::vector<XcursorEntry> entries;
    for (int scale = 1; scale <= kCanvasScales; ++scale) {
        entries.push_back({std::move(images[scale - 1]), size * scale, 0});
    }
    return EncodeXcursor(entries, out, reason);
}

bool ExportXcursor(const IndexedImage& shape, const Palette& palette, Bytes* out,
                   std::string* reason) {
    return ExportXcursor(shape, palette, ExportOptions{}, out, reason);
}

bool ExportXcursor(const Cursor& cursor, const Palette& palette, const ExportOptions& options,
                   Bytes* out, std::string* reason) {
    if (cursor.frames.empty() || cursor.frames.size() > size_t(kMaxFrames)) {
        *reason = "a cursor has 1 to 64 frames";
        return false;
    }
    // The frames share their size and hot spot, so every frame lands on the
    // same canvas; each size holds the frames in order, as libXcursor
    // reads an animation.
    std::vector<std::vector<RgbaImage>> scaled;
    int size = 0;
    for (size_t f = 0; f < cursor.frames.size(); ++f) {
        std::vector<RgbaImage> images;
        if (!CanvasImages(ShapeToImage(FrameImage(cursor, f), palette), options, &images, &size,
                          reason)) {
            return false;
        }
        scaled.push_back(std::move(images));
    }
    // A still cursor's image has no delay.
    const bool animated = cursor.frames.size() > 1;
    std::vector<XcursorEntry> entries;
    for (int scale = 1; scale <= kCanvasScales; ++scale) {
        for (size_t f = 0; f < cursor.frames.size(); ++f) {
            entries.push_back({std::move(scaled[f][size_t(scale - 1)]), size * scale,
                               animated ? cursor.frames[f].delay_ms : 0});
        }
    }
    return EncodeXcursor(entries, out, reason);
}

bool DecodeXcursor(ByteView bytes, std::vector<RgbaImage>* images, std::string* reason) {
    images->clear();
    if (!IsXcursor(bytes)) {
        *reason = "not an Xcursor file";
        return false;
    }
    if (!CheckDeclaredSizes(bytes, reason)) return false;
    Buffer buffer{nullptr, bytes.data(), bytes.size(), 0};
    XcursorFile file{&buffer, ReadBuffer, WriteBuffer, SeekBuffer};
    XcursorImages* loaded = XcursorXcFileLoadAllImages(&file);
    if (loaded == nullptr || loaded->nimage == 0) {
        if (loaded != nullptr) XcursorImagesDestroy(loaded);
        *reason = "libXcursor found no readable image in the file";
        return false;
    }
    for (int i = 0; i < loaded->nimage; ++i) {
        const XcursorImage& image = *loaded->images[i];
        RgbaImage rgba;
        rgba.width = int(image.width);
        rgba.height = int(image.height);
        rgba.hot_x = int(image.xhot);
        rgba.hot_y = int(image.yhot);
        rgba.nominal = int(std::min<XcursorDim>(image.size, 1 << 20));
        // A still image has no delay of its own.
        rgba.delay_ms = image.delay == 0 ? kDefaultDelayMs : ClampDelay(long(image.delay));
        rgba.rgba.resize(size_t(rgba.width) * rgba.height * 4);
        for (size_t p = 0; p < size_t(rgba.width) * rgba.height; ++p) {
            const XcursorPixel pixel = image.pixels[p];
            const uint32_t a = pixel >> 24;
            rgba.rgba[p * 4] = Unpremultiply(pixel >> 16 & 0xFF, a);
            rgba.rgba[p * 4 + 1] = Unpremultiply(pixel >> 8 & 0xFF, a);
            rgba.rgba[p * 4 + 2] = Unpremultiply(pixel & 0xFF, a);
            rgba.rgba[p * 4 + 3] = uint8_t(a);
        }
        images->push_back(std::move(rgba));
    }
    XcursorImagesDestroy(loaded);
    return true;
}

bool ImportXcursor(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
                   int preferred_size, Cursor* cursor, std::string* reason) {
    std::vector<RgbaImage> images;
    if (!DecodeXcursor(bytes, &images, reason)) return false;
    // The frames of an animation are the images of one nominal size, in
    // the file's order.
    ImageSizes sizes;
    std::vector<int> nominals;
    for (RgbaImage& image : images) {
        const auto at = std::find(nominals.begin(), nominals.end(), image.nominal);
        if (at == nominals.end()) {
            nominals.push_back(image.nominal);
            sizes.emplace_back();
        }
        sizes[size_t(std::find(nominals.begin(), nominals.end(), image.nominal) - nominals.begin())]
            .push_back(std::move(image));
    }
    return ImagesToCursor(sizes, palette, hot_spot, preferred_size, cursor, reason);
}

bool ImportXcursor(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
                   IndexedImage* shape, std::string* reason) {
    Cursor cursor;
    if (!ImportXcursor(bytes, palette, hot_spot, kDefaultImportSize, &cursor, reason)) return false;
    *shape = FrameImage(cursor, 0);
    return true;
}

}  // namespace formats
