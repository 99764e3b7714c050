// The square canvas every Xcursor and .CUR file is written on, so that the
// pointers of a theme follow the desktop's cursor size together: the
// cursor (its drawing and hot spot) centred on an S x S transparent canvas
// in whole pixels, written at 1x, 2x and 3x by nearest neighbour with the
// hot spot scaled, of nominal sizes S, 2S and 3S. S is 24, 32 or 48.
//
// The drop shadow: the drawing's shape moved one pixel down and right,
// blurred over three pixels (a 3 x 3 box), black at 40 % alpha, under the
// drawing. It reaches two pixels past the drawing's right and bottom edge;
// the hot spot stays on its pixel. Scaled images scale the shadow with the
// drawing, so it lies one pixel per 1x down and right at every size.
#pragma once

#include "formats/Cursor.h"

namespace formats {

inline constexpr int kCanvasSizes[] = {24, 32, 48};
inline constexpr int kCanvasScales = 3;
// The shadow's reach past the drawing's right and bottom edge.
inline constexpr int kShadowReach = 2;

// How a cursor is written for other systems (the editor's export dialog
// and the conversion's --size and --shadow).
struct ExportOptions {
    // The nominal size S of the square canvas of Xcursor and .CUR files (and
    // of PNG when given): 24, 32 or 48; 0 takes the smallest that holds the
    // cursor with its hot spot.
    int size = 0;
    // A soft drop shadow under the drawing.
    bool shadow = false;
};

bool IsCanvasSize(int size);
// The smallest canvas size that holds an image of this size; 0 when none.
int SmallestCanvas(int width, int height);

// The image with its drop shadow, kShadowReach pixels wider and taller,
// the hot spot where it was.
RgbaImage WithShadow(const RgbaImage& image);

// One frame of a cursor on its canvas: `drawing` is the frame at 1x with
// its hot spot inside (ShapeToImage), centred by its own size on a canvas
// of `size` and enlarged `scale` times; with a shadow, the shadow is drawn
// where it falls on the canvas. False, with the reason naming the sizes,
// when the drawing is larger than the canvas.
bool PlaceOnCanvas(const RgbaImage& drawing, int size, int scale, bool shadow, RgbaImage* out,
                   std::string* reason);

// Every frame of an indexed cursor on an S x S canvas at 1x, placed as
// PlaceOnCanvas places it (for a file of one image per frame, a Windows
// scheme's .ani); the cursor with its hot spot fits `size` (checked by the
// caller), index 0 around it.
Cursor CursorOnCanvas(const Cursor& cursor, int size);

// The canvas size an export uses for a drawing: options.size when given,
// else the smallest that holds it. False, with the reason, when none does
// or options.size is no canvas size.
bool ChooseCanvas(const RgbaImage& drawing, const ExportOptions& options, int* size,
                  std::string* reason);

// The frame at 1x, 2x and 3x on the canvas ChooseCanvas gives (*size).
bool CanvasImages(const RgbaImage& drawing, const ExportOptions& options,
                  std::vector<RgbaImage>* images, int* size, std::string* reason);

}  // namespace formats
