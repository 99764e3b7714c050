// Cursors for today's systems: the shape Zuvrol draws (palette indices, a
// signed hot spot) and the true-colour images other systems keep, with the
// one colour rule between them.
//
// Export: index 0 is fully transparent (all four channels 0); every other
// index is opaque in its palette colour, the six-bit value v scaled to eight
// bits as (v << 2) | (v >> 4). An image has its hot spot inside it, so a
// shape whose hot spot lies outside its pixels is padded with the fewest
// transparent rows and columns that bring the hot spot onto the padded
// image's edge.
//
// Import: a pixel with alpha below 128 is index 0, any other pixel takes the
// nearest palette entry among 1..255 (squared distance of the eight-bit RGB
// values, the lowest index on ties); the result is trimmed to its drawn
// pixels with the hot spot relative to them, as the editor's F2 saves it.
//
// The library does no I/O: it turns bytes into shapes and shapes into bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// The largest cursor the editor draws, in either direction.
inline constexpr int kMaxCursorSide = 48;

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// 256 entries of red, green and blue, six bits each, as the adapter holds
// them and as a .PAL file stores them.
using Palette = std::array<uint8_t, 768>;

// A six-bit palette value at eight bits: (v << 2) | (v >> 4), so 0 stays 0
// and 63 becomes 255. The adapter's DAC is shown by this rule as well; every
// host converts its colours through this one function.
constexpr uint8_t Scale6To8(uint8_t value) {
    const uint8_t v = value & 0x3F;
    return uint8_t((v << 2) | (v >> 4));
}

// One picture of palette indices with its hot spot: a still cursor, or one
// frame of an animation taken on its own.
struct IndexedImage {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;     // from the top-left pixel; may lie outside
    std::vector<uint8_t> pixels;  // width x height indices, row after row, 0 = transparent
};

// An animation holds 1 to 64 frames, each shown for its delay.
inline constexpr int kMaxFrames = 64;
inline constexpr int kMinDelayMs = 10, kMaxDelayMs = 10000, kDefaultDelayMs = 100;

struct CursorFrame {
    std::vector<uint8_t> pixels;  // width x height indices, 0 = transparent
    int delay_ms = kDefaultDelayMs;
};

// 1..64 frames of one size sharing one hot spot (may lie outside).
struct Cursor {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    std::vector<CursorFrame> frames;
};

// A still cursor as a one-frame cursor, and one frame of a cursor as a
// picture of its own.
Cursor CursorOf(IndexedImage image, int delay_ms = kDefaultDelayMs);
IndexedImage FrameImage(const Cursor& cursor, size_t frame);
// A delay as the files keep it: within 10..10,000 ms.
int ClampDelay(long delay_ms);

struct HotSpot {
    int x = 0, y = 0;
};

// Eight-bit R, G, B, A per pixel, not premultiplied, row after row.
struct RgbaImage {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;  // inside the image for every image exported
    std::vector<uint8_t> rgba;
    int nominal = 0;  // the size a file gives it (Xcursor); 0: its larger side
    int delay_ms = kDefaultDelayMs;
    // Palette indices the file itself gives, one per pixel, when its colour
    // table is the palette (as Zuvrol writes .ANI frames): they are taken as
    // they are instead of the nearest colour. Empty for any other image.
    std::vector<uint8_t> indices;
};

// One entry's colour as eight-bit R, G, B.
std::array<uint8_t, 3> PaletteColour(const Palette& palette, int index);

// Cuts the shape to its non-zero pixels, keeping the hot spot where it was
// relative to them. False when no pixel is drawn.
bool TrimShape(IndexedImage* shape);
// Cuts every frame to the union of their drawn pixels, so the frames stay
// aligned. False when no frame has a drawn pixel.
bool TrimCursor(Cursor* cursor);

// The smallest picture that holds a shape of width x height and its hot
// spot: its size, and where the shape's first pixel lies in it.
struct HotSpotPadding {
    int left = 0, top = 0, width = 0, height = 0;
};
HotSpotPadding PadToHotSpot(int width, int height, int hot_x, int hot_y);

// The shape as an image enlarged `scale` times by nearest neighbour (hot
// spot scaled too), padded so that its hot spot lies inside.
RgbaImage ShapeToImage(const IndexedImage& shape, const Palette& palette, int scale = 1);

// The size an import looks for when it is not told (--size).
inline constexpr int kDefaultImportSize = 32;

// The images of a file by size: sizes[s] holds size s's frames in order (a
// still file has one frame of each size).
using ImageSizes = std::vector<std::vector<RgbaImage>>;

// The importers' common end: chooses one size for the whole animation
// (formats/ImageChoice.h), maps its frames to palette indices and trims
// them together. A hot spot given by the caller replaces the images' own.
// False, with the reason, when nothing fits, nothing is drawn, or the hot
// spot lies too far from the drawing for a signed byte.
bool ImagesToCursor(const ImageSizes& sizes, const Palette& palette,
                    const std::optional<HotSpot>& hot_spot, int preferred_size, Cursor* cursor,
                    std::string* reason);
// The frames of the size chosen: each placed with its hot spot on the same
// point, the cursor the union of their drawn pixels (at most 48 x 48).
bool FramesToCursor(const std::vector<RgbaImage>& frames, const Palette& palette,
                    const std::optional<HotSpot>& hot_spot, Cursor* cursor, std::string* reason);
// A still file's images, each a size of its own; the first frame.
bool ImagesToShape(const std::vector<RgbaImage>& images, const Palette& palette,
                   const std::optional<HotSpot>& hot_spot, IndexedImage* shape, std::string* reason,
                   int preferred_size = kDefaultImportSize);

}  // namespace formats
