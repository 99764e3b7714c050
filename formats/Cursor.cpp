// The colour rule between palette shapes and true-colour images, padding
// for a hot spot outside the pixels, trimming, and the choice among the
// several images of one file.
#include "formats/Cursor.h"

#include <algorithm>
#include <memory>

#include "formats/ImageChoice.h"

namespace formats {
namespace {

// Converts between palette-index cursors and RGBA images, in which index 0 and alpha below this
// threshold both mean transparent. On import, ImagesToCursor picks one size by its first frame and
// FramesToCursor lines that size's frames up on their hot spots, crops them to one shared box and
// turns colours into indices; ImagesToShape runs the same path and keeps frame 0. On export,
// ShapeToImage widens the canvas through PadToHotSpot when the hot spot lies off the pixels, then
// paints opaque blocks. The trimming functions crop in index space and shift the hot spot by the
// same amount, so it may end up negative or beyond the drawing.
constexpr uint8_t kOpaqueFrom = 128;

// Edges are inclusive, hence the + 1 in the sizes: left 3 and right 6 is 4 wide. The default box
// has right -1, so it is empty with width and height 0.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool empty() const { return right < left; }
};

// The rectangle of the pixels import keeps (alpha 128 and above).
Box DrawnBox(const RgbaImage& image) {
    // The edges start inverted, so the first kept pixel sets all four through min and max.
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[size_t(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] < kOpaqueFrom) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    // With nothing kept, the inverted start would give a 32-pixel image a width of -32; the
    // default box gives 0 instead.
    if (box.right < 0) return Box{};
    return box;
}

// The search starts at 1, so a drawn colour cannot turn into the transparent index. Distance is
// the sum of squared channel differences, at most 3 * 255 * 255 = 195075, well below the starting
// value. Of equally near entries the lowest index wins, because only a smaller distance replaces
// it.
uint8_t NearestIndex(const std::array<std::array<uint8_t, 3>, 256>& colours, const uint8_t* rgb) {
    int best = 1;
    int best_distance = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        const int dr = int(colours[i][0]) - rgb[0];
        const int dg = int(colours[i][1]) - rgb[1];
        const int db = int(colours[i][2]) - rgb[2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return uint8_t(best);
}

}  // namespace

// Entries lie three components apart: index 2 reads elements 6, 7 and 8. The index is not checked,
// so callers keep it within the palette.
std::array<uint8_t, 3> PaletteColour(const Palette& palette, int index) {
    return {Scale6To8(palette[size_t(index) * 3]), Scale6To8(palette[size_t(index) * 3 + 1]),
            Scale6To8(palette[size_t(index) * 3 + 2])};
}

// Crops to the non-zero pixels and moves the hot spot with them: columns 3 to 6 drawn with hot_x 1
// become a width of 4 and hot_x -2. A shape with only index 0 is left as it was and gives false.
bool TrimShape(IndexedImage* shape) {
    Box box{shape->width, shape->height, -1, -1};
    for (int y = 0; y < shape->height; ++y) {
        for (int x = 0; x < shape->width; ++x) {
            if (shape->pixels[size_t(y) * shape->width + x] == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    if (box.right < 0) return false;
    IndexedImage trimmed;
    trimmed.width = box.width();
    trimmed.height = box.height();
    trimmed.hot_x = shape->hot_x - box.left;
    trimmed.hot_y = shape->hot_y - box.top;
    trimmed.pixels.reserve(size_t(trimmed.width) * trimmed.height);
    for (int y = box.top; y <= box.bottom; ++y) {
        const uint8_t* row = &shape->pixels[size_t(y) * shape->width];
        trimmed.pixels.insert(trimmed.pixels.end(), row + box.left, row + box.right + 1);
    }
    *shape = std::move(trimmed);
    return true;
}

// The delay is stored as given; unlike FramesToCursor, this does not pass it through ClampDelay.
Cursor CursorOf(IndexedImage image, int delay_ms) {
    Cursor cursor;
    cursor.width = image.width;
    cursor.height = image.height;
    cursor.hot_x = image.hot_x;
    cursor.hot_y = image.hot_y;
    cursor.frames.push_back({std::move(image.pixels), delay_ms});
    return cursor;
}

// A frame number past the end gives an image with the cursor's size but no pixels, so check the
// number before indexing into the result.
IndexedImage FrameImage(const Cursor& cursor, size_t frame) {
    IndexedImage image;
    image.width = cursor.width;
    image.height = cursor.height;
    image.hot_x = cursor.hot_x;
    image.hot_y = cursor.hot_y;
    if (frame < cursor.frames.size()) image.pixels = cursor.frames[frame].pixels;
    return image;
}

// Clamping happens while the value is still a long, so a huge delay is limited before it is
// narrowed to int.
int ClampDelay(long delay_ms) { return int(std::clamp<long>(delay_ms, kMinDelayMs, kMaxDelayMs)); }

// One box covers the drawing of every frame, which keeps the frames equal in size and in step:
// columns 2 to 5 in one and 4 to 9 in another cut both to 2 to 9. Each frame must hold width *
// height pixels.
bool TrimCursor(Cursor* cursor) {
    Box box{cursor->width, cursor->height, -1, -1};
    for (const CursorFrame& frame : cursor->frames) {
        for (int y = 0; y < cursor->height; ++y) {
            for (int x = 0; x < cursor->width; ++x) {
                if (frame.pixels[size_t(y) * cursor->width + x] == 0) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    if (box.right < 0) return false;
    const int width = box.width(), height = box.height();
    for (CursorFrame& frame : cursor->frames) {
        std::vector<uint8_t> trimmed;
        trimmed.reserve(size_t(width) * height);
        for (int y = box.top; y <= box.bottom; ++y) {
            const uint8_t* row = &frame.pixels[size_t(y) * cursor->width];
            trimmed.insert(trimmed.end(), row + box.left, row + box.right + 1);
        }
        frame.pixels = std::move(trimmed);
    }
    // The size changes only after the loop, since cutting each frame still needs the old width as
    // its row stride.
    cursor->width = width;
    cursor->height = height;
    cursor->hot_x -= box.left;
    cursor->hot_y -= box.top;
    return true;
}

// A hot spot left of or above the pixels adds space there; one beyond the right or bottom edge
// extends that side. The + 1 makes the hot spot's own pixel fit. For 16 x 16 with the hot spot at
// (-3, 20), left is 3, width 3 + 16 = 19, top 0 and height 21.
HotSpotPadding PadToHotSpot(int width, int height, int hot_x, int hot_y) {
    HotSpotPadding pad;
    pad.left = std::max(0, -hot_x);
    pad.top = std::max(0, -hot_y);
    pad.width = pad.left + std::max(width, hot_x + 1);
    pad.height = pad.top + std::max(height, hot_y + 1);
    return pad;
}

RgbaImage ShapeToImage(const IndexedImage& shape, const Palette& palette, int scale) {
    const HotSpotPadding pad = PadToHotSpot(shape.width, shape.height, shape.hot_x, shape.hot_y);
    const int pad_left = pad.left, pad_top = pad.top, width = pad.width, height = pad.height;

    // Entry 0 stays all zero and is skipped when painting.
    std::array<std::array<uint8_t, 4>, 256> colours{};
    for (int i = 1; i < 256; ++i) {
        const auto rgb = PaletteColour(palette, i);
        colours[i] = {rgb[0], rgb[1], rgb[2], 255};
    }
    RgbaImage image;
    image.width = width * scale;
    image.height = height * scale;
    // The hot spot lands on the top left pixel of its enlarged block: shape position 4 with 3
    // columns of padding at scale 2 becomes 14.
    image.hot_x = (shape.hot_x + pad_left) * scale;
    image.hot_y = (shape.hot_y + pad_top) * scale;
    // Zero alpha makes the padding and the index 0 pixels transparent without writing them.
    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            const uint8_t index = shape.pixels[size_t(y) * shape.width + x];
            if (index == 0) continue;
            for (int sy = 0; sy < scale; ++sy) {
                uint8_t* out = &image.rgba[((size_t(y + pad_top) * scale + sy) * image.width +
                                            size_t(x + pad_left) * scale) *
                                           4];
                for (int sx = 0; sx < scale; ++sx) {
                    std::copy(colours[index].begin(), colours[index].end(), out + sx * 4);
                }
            }
        }
    }
    return image;
}

namespace {

// The nearest palette entry of each colour met, shared by the frames of a
// cursor: colours repeat within a drawing and from frame to frame, and the
// search is over 255 entries. Direct-mapped, so its size is fixed.
struct NearestColours {
    std::array<std::array<uint8_t, 3>, 256> colours{};
    // Bit 24 keeps black, whose rgb is 0, apart from an empty slot.
    std::array<uint32_t, 4096> keys{};  // rgb with bit 24 set; 0: empty
    std::array<uint8_t, 4096> values{};
    explicit NearestColours(const Palette& palette) {
        for (int i = 1; i < 256; ++i) colours[i] = PaletteColour(palette, i);
    }
    uint8_t Of(const uint8_t* p) {
        const uint32_t key = 1u << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // The product wraps at 32 bits and the shift keeps its top 12, a slot from 0 to 4095.
        // Black, key 0x1000000, gives 0xB1000000 and so slot 2832. Colours that share a slot
        // replace each other, which costs a new search but cannot return the wrong entry, as the
        // whole key is compared.
        const size_t slot = (key * 2654435761u) >> 20 & 4095;
        if (keys[slot] != key) {
            keys[slot] = key;
            values[slot] = NearestIndex(colours, p);
        }
        return values[slot];
    }
};

// The box's pixels as palette indices: 0 where the pixel is transparent,
// else the index the file gives with the palette, else the nearest entry.
void IndexPixels(const RgbaImage& image, const Box& box, NearestColours* nearest,
                 std::vector<uint8_t>* pixels) {
    pixels->reserve(size_t(box.width()) * box.height());
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            if (p[3] < kOpaqueFrom) {
                pixels->push_back(0);
                continue;
            }
            const uint8_t exact =
                image.indices.empty() ? 0 : image.indices[size_t(y) * image.width + x];
            // An opaque pixel whose stored index is 0 also goes to the nearest search; pushing the
            // 0 would make it transparent.
            pixels->push_back(exact != 0 ? exact : nearest->Of(p));
        }
    }
}

}  // namespace

bool ImagesToCursor(const ImageSizes& sizes, const Palette& palette,
                    const std::optional<HotSpot>& hot_spot, int preferred_size, Cursor* cursor,
                    std::string* reason) {
    std::vector<const RgbaImage*> firsts;
    for (const std::vector<RgbaImage>& frames : sizes) {
        if (!frames.empty()) firsts.push_back(&frames[0]);
    }
    if (firsts.empty()) {
        *reason = "the file holds no image";
        return false;
    }
    const int chosen = ChooseSize(firsts, preferred_size, reason);
    if (chosen < 0) return false;
    // The chosen number counts only the non-empty sizes, so the list is found again by the address
    // of its first frame. With sizes {empty, A, B}, choice 0 is A, at position 1.
    const std::vector<RgbaImage>* frames = nullptr;
    for (const std::vector<RgbaImage>& size : sizes) {
        if (!size.empty() && &size[0] == firsts[size_t(chosen)]) frames = &size;
    }
    return FramesToCursor(*frames, palette, hot_spot, cursor, reason);
}

bool FramesToCursor(const std::vector<RgbaImage>& frames, const Palette& palette,
                    const std::optional<HotSpot>& hot_spot, Cursor* cursor, std::string* reason) {
    if (frames.empty() || frames.size() > size_t(kMaxFrames)) {
        *reason =
            frames.empty() ? "the file holds no image" : "the animation has more than 64 frames";
        return false;
    }
    // Every frame placed with its hot spot on the same point; the union of
    // their drawn pixels is the cursor.
    Box all{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    std::vector<Box> boxes;
    std::vector<HotSpot> hots;
    for (const RgbaImage& image : frames) {
        const HotSpot hot = hot_spot ? *hot_spot : HotSpot{image.hot_x, image.hot_y};
        const Box box = DrawnBox(image);
        boxes.push_back(box);
        hots.push_back(hot);
        // An undrawn frame stays out of the union, but its box and hot spot are already pushed, so
        // both lists still match the frames by number.
        if (box.empty()) continue;
        // Coordinates are now relative to the hot spot. Columns 5 to 9 with hot spot 8 span -3 to
        // 1, and columns 2 to 6 with hot spot 3 span -1 to 3; the union is -3 to 3, 7 wide.
        all.left = std::min(all.left, box.left - hot.x);
        all.top = std::min(all.top, box.top - hot.y);
        all.right = std::max(all.right, box.right - hot.x);
        all.bottom = std::max(all.bottom, box.bottom - hot.y);
    }
    if (all.empty()) {
        *reason = "the image has no visible pixels";
        return false;
    }
    if (all.width() > kMaxCursorSide || all.height() > kMaxCursorSide) {
        *reason = "the animation's frames together are larger than 48 x 48";
        return false;
    }
    if (-all.left < -128 || -all.left > 127 || -all.top < -128 || -all.top > 127) {
        *reason = "the hot spot lies more than 127 pixels from the drawing";
        return false;
    }
    // On the heap: the table is larger than a stack frame should be.
    const auto nearest = std::make_unique<NearestColours>(palette);
    Cursor result;
    result.width = all.width();
    result.height = all.height();
    // The hot spot is the origin of the union, so its distance from the left edge is -all.left: 3
    // for a union starting at -3.
    result.hot_x = -all.left;
    result.hot_y = -all.top;
    for (size_t f = 0; f < frames.size(); ++f) {
        CursorFrame frame;
        frame.delay_ms = ClampDelay(frames[f].delay_ms);
        // Index 0 fills the frame first, so a frame with no drawn pixels is kept as a blank one
        // with its delay.
        frame.pixels.assign(size_t(result.width) * size_t(result.height), 0);
        if (!boxes[f].empty()) {
            std::vector<uint8_t> indices;
            IndexPixels(frames[f], boxes[f], nearest.get(), &indices);
            // The frame's offset inside the union, never negative because all.left is the smallest
            // of these positions. Boxes starting at -3 and -1 in a union from -3 get offsets 0 and
            // 2.
            const int ox = boxes[f].left - hots[f].x - all.left;
            const int oy = boxes[f].top - hots[f].y - all.top;
            for (int y = 0; y < boxes[f].height(); ++y) {
                std::copy_n(indices.begin() + std::ptrdiff_t(y) * boxes[f].width(),
                            boxes[f].width(),
                            frame.pixels.begin() + std::ptrdiff_t(oy + y) * result.width + ox);
            }
        }
        result.frames.push_back(std::move(frame));
    }
    *cursor = std::move(result);
    return true;
}

bool ImagesToShape(const std::vector<RgbaImage>& images, const Palette& palette,
                   const std::optional<HotSpot>& hot_spot, IndexedImage* shape, std::string* reason,
                   int preferred_size) {
    ImageSizes sizes;
    // Each image becomes a size of its own with a single frame, so ImagesToCursor chooses among
    // them instead of joining them into an animation.
    for (const RgbaImage& image : images) sizes.push_back({image});
    Cursor cursor;
    if (!ImagesToCursor(sizes, palette, hot_spot, preferred_size, &cursor, reason)) return false;
    *shape = FrameImage(cursor, 0);
    return true;
}

}  // namespace formats
