/*
 * Paints a contact sheet into one RGBA buffer. The measurements are worked out first from the
 * entry count and the first canvas; then each band is filled with an opaque background before its
 * pictures, hot spot ticks and names go on top. That order matters, since drawing mixes each pixel
 * with the one already there.
 */
#include "formats/Sheet.h"

#include <algorithm>

namespace formats {
namespace {

constexpr int kColumns = 6;
constexpr int kGap = 10;  // around the pictures and between the cells
constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
// Room for the longest CSS name, "vertical-text".
constexpr int kNameColumns = 13;

struct Layout {
    int size = 0;  // the canvas
    int cell_width = 0, cell_height = 0;
    int rows = 0, band_height = 0;
};

Layout SheetLayout(std::span<const SheetEntry> entries) {
    Layout layout;
    // Only the first canvas is measured and it is taken as square, so the others must match it.
    // With no entries the sheet is just 754 x 20 pixels of background.
    layout.size = entries.empty() ? 0 : entries[0].canvas.width;
    // For a 32-pixel canvas the pictures need 3 * 32 + 10 = 106, just over the name's 104, so a
    // cell is 126 wide and 110 high.
    layout.cell_width = std::max(3 * layout.size + kGap, kNameColumns * kGlyphWidth) + 2 * kGap;
    layout.cell_height = kGap + 2 * layout.size + kGap + kGlyphHeight + kGap;
    // Rounds up: 7 entries make (7 + 5) / 6 = 2 rows.
    layout.rows = (int(entries.size()) + kColumns - 1) / kColumns;
    layout.band_height = layout.rows * layout.cell_height + kGap;
    return layout;
}

struct Target {
    RgbaImage* image;
    void Blend(int x, int y, const uint8_t* rgba) const {
        if (x < 0 || y < 0 || x >= image->width || y >= image->height || rgba[3] == 0) return;
        uint8_t* p = &image->rgba[(size_t(y) * image->width + x) * 4];
        for (int c = 0; c < 3; ++c) {
            // Straight alpha, rounded to nearest: 255 at alpha 128 over 40 gives 148. The sheet's
            // own alpha is left alone, so it stays at the background's 255.
            p[c] = uint8_t((rgba[c] * rgba[3] + p[c] * (255 - rgba[3]) + 127) / 255);
        }
    }
    void Put(int x, int y, const std::array<uint8_t, 3>& rgb) const {
        const uint8_t rgba[4] = {rgb[0], rgb[1], rgb[2], 255};
        Blend(x, y, rgba);
    }
};

// The canvas enlarged `scale` times with its top-left at (left, top), and
// the hot spot's ticks above and left of it.
void DrawPicture(const Target& target, const RgbaImage& canvas, int scale, int left, int top) {
    for (int y = 0; y < canvas.height * scale; ++y) {
        for (int x = 0; x < canvas.width * scale; ++x) {
            // Dividing by the scale repeats pixels without smoothing: at 2x, columns 0 and 1 both
            // read source column 0.
            target.Blend(left + x, top + y,
                         &canvas.rgba[(size_t(y / scale) * canvas.width + x / scale) * 4]);
        }
    }
    for (int i = 0; i < scale; ++i) {
        // Starting at 2 leaves one clear pixel between tick and canvas. A tick is as thick as the
        // scale, so it spans the whole enlarged hot pixel.
        for (int d = 2; d <= 4; ++d) {
            target.Put(left + canvas.hot_x * scale + i, top - d, kSheetMark);
            target.Put(left - d, top + canvas.hot_y * scale + i, kSheetMark);
        }
    }
}

void DrawName(const Target& target, std::string_view name, int left, int top,
              const std::array<uint8_t, 3>& rgb, std::span<const uint8_t> font) {
    for (size_t i = 0; i < name.size(); ++i) {
        // The cast keeps bytes above 127 from turning into huge offsets; "A" (65) starts at byte
        // 1040.
        const size_t glyph = size_t(static_cast<unsigned char>(name[i])) * kGlyphHeight;
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                // Rows past the end of a short font are left blank.
                if (glyph + size_t(y) < font.size() && (font[glyph + size_t(y)] & (0x80 >> x))) {
                    target.Put(left + int(i) * kGlyphWidth + x, top + y, rgb);
                }
            }
        }
    }
}

}  // namespace

RgbaImage DrawSheet(std::span<const SheetEntry> entries, std::span<const uint8_t> font) {
    const Layout layout = SheetLayout(entries);
    RgbaImage sheet;
    sheet.width = kColumns * layout.cell_width + kGap;
    sheet.height = 2 * layout.band_height;
    sheet.rgba.resize(size_t(sheet.width) * sheet.height * 4);
    for (int band = 0; band < 2; ++band) {
        const auto& background = band == 0 ? kSheetLight : kSheetDark;
        const auto& ink = band == 0 ? kSheetDark : kSheetLight;
        for (int y = band * layout.band_height; y < (band + 1) * layout.band_height; ++y) {
            for (int x = 0; x < sheet.width; ++x) {
                uint8_t* p = &sheet.rgba[(size_t(y) * sheet.width + x) * 4];
                std::copy(background.begin(), background.end(), p);
                p[3] = 255;
            }
        }
        const Target target{&sheet};
        for (size_t i = 0; i < entries.size(); ++i) {
            // With 32-pixel canvases and 7 entries, entry 6 starts the second row: left is 20, and
            // top is 120 in the light band and 350 in the dark one.
            const int left = kGap + int(i % kColumns) * layout.cell_width + kGap;
            const int top =
                band * layout.band_height + kGap + int(i / kColumns) * layout.cell_height;
            const RgbaImage& canvas = entries[i].canvas;
            // 1x level with the 2x picture's middle, then the 2x picture.
            DrawPicture(target, canvas, 1, left, top + layout.size / 2 + kGap / 2);
            DrawPicture(target, canvas, 2, left + layout.size + kGap, top + kGap / 2);
            DrawName(target, entries[i].name, left, top + 2 * layout.size + kGap, ink, font);
        }
    }
    return sheet;
}

}  // namespace formats
