// libpng reports errors through longjmp. The functions below keep every
// object with a destructor outside the frame that calls setjmp, so a jump
// skips no destructor.
#include "host/IndexedPng.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/HostFiles.h"

namespace host {
namespace {

struct PngFile {
    std::FILE* file = nullptr;
    ~PngFile() {
        if (file != nullptr) std::fclose(file);
    }
};

// libpng's messages end up in the caller's error text instead of on
// standard error; the error handler must not return.
void OnPngError(png_structp png, png_const_charp text) {
    char* message = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(message, 256, "%s", text);
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// The encoded file is collected in memory and written in one replacement,
// so a screenshot over an existing file never leaves half an image.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}
void FlushNothing(png_structp) {}

// The part of writing that may longjmp; returns false on a libpng error.
bool WriteRows(png_structp png, png_infop info, const Picture& image, png_bytepp rows,
               png_colorp colours) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int entries = int(image.palette.size() / 3);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (int i = 0; i < entries; ++i) {
        colours[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours, entries);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// The file's bytes, handed to libpng as it asks for them; asking past the
// end is a damaged file.
struct ByteReader {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};
void ReadFromBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    if (reader->size - reader->position < length) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes + reader->position, length);
    reader->position += length;
}

// Deflate packs at most 1032 bytes into one, so the rows of a file of
// file_bytes take no more than that many times its size.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool ReadRows(png_structp png, png_infop info, size_t file_bytes, Picture* image, char* message) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        std::snprintf(message, 256, "not an indexed PNG (colour type %d)",
                      int(png_get_color_type(png, info)));
        return false;
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        std::snprintf(message, 256, "unreasonable size %ux%u", unsigned(width), unsigned(height));
        return false;
    }
    // A size the file cannot hold is refused before its pixels are
    // allocated: each row is its filter byte and its packed indices.
    const uint64_t row_bytes = (uint64_t(width) * png_get_bit_depth(png, info) + 7) / 8 + 1;
    if (row_bytes * height > uint64_t(file_bytes) * kMaxDeflateRatio) {
        std::snprintf(message, 256, "the file is too short for %ux%u pixels", unsigned(width),
                      unsigned(height));
        return false;
    }
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    // Interlaced images need every pass over every row.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_colorp colours = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &colours, &entries);
    image->palette.resize(size_t(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        image->palette[3 * i] = colours[i].red;
        image->palette[3 * i + 1] = colours[i].green;
        image->palette[3 * i + 2] = colours[i].blue;
    }
    image->width = int(width);
    image->height = int(height);
    image->indices.assign(size_t(width) * height, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, image->indices.data() + size_t(y) * width, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const Picture& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.indices.size() != size_t(image.width) * size_t(image.height) ||
        image.palette.empty() || image.palette.size() % 3 != 0 || image.palette.size() > 768) {
        *error = path + ": no image to write";
        return false;
    }
    char message[256] = "cannot write the image";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = path + ": out of memory";
        return false;
    }
    std::vector<uint8_t> bytes;
    png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.indices.data() + size_t(y) * image.width);
    }
    png_color colours[256];
    const bool ok = WriteRows(png, info, image, rows.data(), colours);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        *error = path + ": " + message;
        return false;
    }
    if (const int failed = platform::HostReplaceFile(path, bytes.data(), bytes.size())) {
        *error = path + ": " + std::strerror(failed);
        return false;
    }
    return true;
}

namespace {

// libpng allocates a chunk's declared length before it reads the chunk, so
// every length is held against the bytes that follow it first.
bool ChunksFit(const uint8_t* bytes, size_t size) {
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > size - at - 12) return false;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return at == size;
}

}  // namespace

bool ReadIndexedPngBytes(const uint8_t* bytes, size_t size, Picture* image, std::string* error) {
    *image = Picture{};
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    if (!ChunksFit(bytes, size)) {
        *error = "a chunk runs past the end of the file";
        return false;
    }
    char message[256] = "damaged PNG data";
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    ByteReader reader{bytes, size, 8};
    png_set_read_fn(png, &reader, ReadFromBytes);
    png_set_sig_bytes(png, 8);
    const bool ok = ReadRows(png, info, size, image, message);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        *image = Picture{};
        *error = message;
    }
    return ok;
}

bool ReadIndexedPng(const std::string& path, Picture* image, std::string* error) {
    *image = Picture{};
    std::vector<uint8_t> bytes;
    {
        PngFile in;
        in.file = std::fopen(path.c_str(), "rb");
        if (in.file == nullptr) {
            *error = path + ": " + std::strerror(errno);
            return false;
        }
        uint8_t buffer[16384];
        size_t done = 0;
        while ((done = std::fread(buffer, 1, sizeof buffer, in.file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + done);
        if (std::ferror(in.file)) {
            *error = path + ": " + std::strerror(EIO);
            return false;
        }
    }
    if (!ReadIndexedPngBytes(bytes.data(), bytes.size(), image, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace host
