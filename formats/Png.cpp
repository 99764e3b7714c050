// libpng reports errors through longjmp. The functions that call setjmp
// keep every object with a destructor outside their own frame, so a jump
// skips no destructor; the bytes come from and go to memory.
#include "formats/Png.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace formats {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Text and profile chunks are ancillary; none a cursor needs is large.
constexpr png_alloc_size_t kMaxChunkBytes = 256 * 1024;
// Caps how many ancillary chunks libpng keeps from one file.
constexpr png_uint_32 kMaxCachedChunks = 64;

// Image data may inflate to this much more than its rows hold (a sloppy
// encoder's padding) before the file is refused.
constexpr uint64_t kImageDataSlack = 4096;

struct PngState {
    uint64_t inflated = 0;  // by the last decode's check of the image data
};
PngState state;

// Carries the reason for a failure across the longjmp. A fixed array has no destructor and needs
// no allocation while an error is handled; longer text is cut at 199 characters. It must outlive
// the png struct, which holds a pointer to it.
struct Message {
    char text[200] = "damaged PNG data";
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// WriteImage or ReadImage, which then returns false to the function that owns the structs.
void OnError(png_structp png, png_const_charp text) {
    auto* message = static_cast<Message*>(png_get_error_ptr(png));
    std::snprintf(message->text, sizeof message->text, "%s", text);
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void WriteToBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void FlushBytes(png_structp) {}

struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0, position = 0;
};
void ReadFromBytes(png_structp png, png_bytep out, size_t size) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy below runs only when enough bytes are left.
    if (size > source->size - source->position) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->position, size);
    source->position += size;
}

// Sixteen bytes hold any 32-bit int: "-2147483648" takes 11 characters and the ending zero.
struct HotText {
    char x[16] = {}, y[16] = {};
};

bool WriteImage(png_structp png, png_infop info, const RgbaImage& image, HotText* hot) {
    // After a jump, locals changed since setjmp are indeterminate, so this path reads none of them
    // and leaves the clean-up to EncodePng.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_text texts[2] = {};
    texts[0].compression = texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("x_hot");
    texts[0].text = hot->x;
    texts[1].key = const_cast<char*>("y_hot");
    texts[1].text = hot->y;
    // Text set before png_write_info is written ahead of the pixels.
    png_set_text(png, info, texts, 2);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgba.data() + size_t(y) * image.width * 4);
    }
    png_write_end(png, info);
    return true;
}

// Parses a whole decimal number of at most a few digits.
bool ParseHot(const char* text, int* value) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Empty text or a lone sign is no number.
    if (*p == '\0') return false;
    int result = 0;
    for (int digits = 0; *p != '\0'; ++p, ++digits) {
        // A seventh digit is refused, so the result stays within 999999 and cannot overflow: "-12"
        // gives -12, while "1234567" and "1.5" fail.
        if (*p < '0' || *p > '9' || digits == 6) return false;
        result = result * 10 + (*p - '0');
    }
    *value = negative ? -result : result;
    return true;
}

struct HotFound {
    bool x = false, y = false;
    int x_value = 0, y_value = 0;
    bool malformed = false;
};

// Of repeated keys the last well-formed value wins, but a single malformed one sets the flag for
// good, and DecodePng then refuses the file.
void TakeHotText(png_structp png, png_infop info, HotFound* found) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const bool is_x = std::strcmp(texts[i].key, "x_hot") == 0;
        const bool is_y = std::strcmp(texts[i].key, "y_hot") == 0;
        if (!is_x && !is_y) continue;
        int value = 0;
        if (texts[i].text == nullptr || !ParseHot(texts[i].text, &value)) {
            found->malformed = true;
        } else if (is_x) {
            found->x = true;
            found->x_value = value;
        } else {
            found->y = true;
            found->y_value = value;
        }
    }
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The bytes the rows of the image take before the filters are undone: one
// filter byte and the packed pixels per row, per pass when interlaced.
uint64_t RawImageBytes(png_structp png, png_infop info) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const uint64_t pixel_bits =
        uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    auto rows = [&](uint64_t columns, uint64_t count) {
        return columns == 0 ? 0 : count * (1 + (columns * pixel_bits + 7) / 8);
    };
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) return rows(width, height);
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        total += rows(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
    }
    return total;
}

// libpng inflates image data to the end of its stream after the last row,
// however much more it holds, so the stream is inflated here first, into
// a scratch buffer and no further than the rows need (plus a little). A
// stream that goes on is refused; one libpng finds broken is left to it.
bool ImageDataEnds(ByteView bytes, uint64_t raw_bytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return true;
    uint8_t scratch[4096];
    const uint64_t limit = raw_bytes + kImageDataSlack;
    uint64_t inflated = 0;
    int result = Z_OK;
    bool seen_data = false;
    // ChunksFit has checked that every chunk's length fits the bytes.
    for (size_t at = 8; result == Z_OK && bytes.size() - at >= 12;) {
        const uint32_t length = Be32(&bytes[at]);
        const bool is_data = std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
        if (!is_data && seen_data) break;  // libpng takes one run of IDAT chunks
        seen_data = seen_data || is_data;
        if (is_data) {
            stream.next_in = const_cast<Bytef*>(&bytes[at + 8]);
            stream.avail_in = length;
            while (result == Z_OK && stream.avail_in > 0 && inflated <= limit) {
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                result = inflate(&stream, Z_NO_FLUSH);
                inflated += sizeof scratch - stream.avail_out;
            }
        }
        if (inflated > limit) break;
        at += 12 + size_t(length);
    }
    inflateEnd(&stream);
    state.inflated = inflated;
    return inflated <= limit;
}

bool ReadImage(png_structp png, png_infop info, ByteView bytes, int max_side, RgbaImage* image,
               HotFound* hot, Message* message) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width > png_uint_32(max_side) || height > png_uint_32(max_side)) {
        std::snprintf(message->text, sizeof message->text,
                      "the image's size %u x %u is larger than %d x %d", unsigned(width),
                      unsigned(height), max_side, max_side);
        return false;
    }
    if (!ImageDataEnds(bytes, RawImageBytes(png, info))) {
        std::snprintf(message->text, sizeof message->text,
                      "the image data goes on after the last row");
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        std::snprintf(message->text, sizeof message->text, "unexpected PNG pixel layout");
        return false;
    }
    image->width = int(width);
    image->height = int(height);
    image->rgba.assign(size_t(width) * height * 4, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, image->rgba.data() + size_t(y) * width * 4, nullptr);
        }
    }
    png_read_end(png, info);
    TakeHotText(png, info, hot);
    return true;
}

// libpng allocates a text chunk's declared length before it reads the
// data, whatever its chunk limit says, so every chunk's length is held
// against the bytes that follow it first.
bool ChunksFit(ByteView bytes) {
    // Starts past the signature. The caller must have checked IsPng first, or size - at would wrap
    // for a shorter input.
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // Twelve bytes are the length, type and checksum around the data, so a 13-byte IHDR moves
        // at from 8 to 33. Refusing a longer length also keeps at within the file.
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    // Without an IEND the last chunk must end exactly at the file's end; a tail of 1 to 11 bytes
    // fails.
    return at == bytes.size();
}

}  // namespace

bool IsPng(ByteView bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool EncodePng(const RgbaImage& image, Bytes* out, std::string* reason) {
    out->clear();
    Message message{"cannot encode the image"};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since info is also null when png is.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *reason = "out of memory";
        return false;
    }
    png_set_write_fn(png, out, WriteToBytes, FlushBytes);
    HotText hot;
    std::snprintf(hot.x, sizeof hot.x, "%d", image.hot_x);
    std::snprintf(hot.y, sizeof hot.y, "%d", image.hot_y);
    const bool ok = WriteImage(png, info, image, &hot);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        // Part of the file may already have been appended when libpng failed.
        out->clear();
        *reason = message.text;
    }
    return ok;
}

uint64_t PngInflatedBytes() { return state.inflated; }

bool DecodePng(ByteView bytes, int max_side, RgbaImage* image, bool* has_hot_spot,
               std::string* reason) {
    state.inflated = 0;
    *image = RgbaImage{};
    *has_hot_spot = false;
    if (!IsPng(bytes)) {
        *reason = "not a PNG file";
        return false;
    }
    if (!ChunksFit(bytes)) {
        *reason = "the file ends early";
        return false;
    }
    Message message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *reason = "out of memory";
        return false;
    }
    // The size is checked against max_side as soon as the header is read,
    // before any row is allocated; libpng's own limit only keeps absurd
    // headers from reaching that check.
    png_set_user_limits(png, 1u << 16, 1u << 16);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    Source source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, ReadFromBytes);
    HotFound hot;
    const bool ok = ReadImage(png, info, bytes, max_side, image, &hot, &message);
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok && hot.malformed) {
        std::snprintf(message.text, sizeof message.text, "x_hot or y_hot is not a whole number");
    } else if (ok) {
        *has_hot_spot = hot.x && hot.y;
        image->hot_x = hot.x_value;
        image->hot_y = hot.y_value;
        if (!*has_hot_spot) image->hot_x = image->hot_y = 0;
        return true;
    }
    *image = RgbaImage{};
    *reason = message.text;
    return false;
}

bool ExportPng(const IndexedImage& shape, const Palette& palette, const ExportOptions& options,
               Bytes* out, std::string* reason) {
    const RgbaImage drawing = ShapeToImage(shape, palette);
    if (options.size == 0) {
        return EncodePng(options.shadow ? WithShadow(drawing) : drawing, out, reason);
    }
    RgbaImage canvas;
    int size = 0;
    return ChooseCanvas(drawing, options, &size, reason) &&
           PlaceOnCanvas(drawing, size, 1, options.shadow, &canvas, reason) &&
           EncodePng(canvas, out, reason);
}

bool ExportPng(const IndexedImage& shape, const Palette& palette, Bytes* out, std::string* reason) {
    return ExportPng(shape, palette, ExportOptions{}, out, reason);
}

bool ImportPng(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               IndexedImage* shape, std::string* reason) {
    std::vector<RgbaImage> images(1);
    bool has_hot_spot = false;
    if (!DecodePng(bytes, kMaxPngSide, &images[0], &has_hot_spot, reason)) return false;
    return ImagesToShape(images, palette, hot_spot, shape, reason);
}

}  // namespace formats
