// The interchange formats as ratios: a 48 x 48 .KUR turned into a PNG
// (parsing the cursor, colouring it, encoding it with its hot spot) against
// libpng encoding the same RGBA image alone with the same settings, both
// into memory. The libpng side is written the way any program would call it.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "formats/Kur.h"
#include "formats/Png.h"
#include "platform/Dac.h"

namespace {

formats::Bytes Cursor48() {
    formats::Bytes kur = {48, 48, 5, 5};
    for (int i = 0; i < 48 * 48; ++i) kur.push_back(uint8_t((i * 7 + i / 48) % 31));
    return kur;
}

formats::Palette DefaultPalette() {
    formats::Palette palette;
    std::copy_n(platform::VgaDefaultPalette(), palette.size(), palette.begin());
    return palette;
}

void AppendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<formats::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}

void EncodeAlone(const formats::RgbaImage& image, formats::Bytes* out) {
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgba.data() + size_t(y) * image.width * 4);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

void BM_LibpngEncodeAlone(benchmark::State& state) {
    formats::IndexedImage shape;
    std::string reason;
    formats::ImportKur(Cursor48(), std::nullopt, &shape, &reason);
    const formats::RgbaImage image = formats::ShapeToImage(shape, DefaultPalette());
    formats::Bytes out;
    for (auto _ : state) {
        EncodeAlone(image, &out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngEncodeAlone);

void BM_KurToPng(benchmark::State& state) {
    const formats::Bytes kur = Cursor48();
    const formats::Palette palette = DefaultPalette();
    formats::Bytes out;
    for (auto _ : state) {
        formats::IndexedImage shape;
        std::string reason;
        formats::ImportKur(kur, std::nullopt, &shape, &reason);
        formats::ExportPng(shape, palette, &out, &reason);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_KurToPng);

}  // namespace

BENCHMARK_MAIN();
