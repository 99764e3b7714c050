// The square canvas of Xcursor and .CUR files and the drop shadow: where a
// cursor lands, which canvas holds it, the shadow's exact alpha, and the
// conversion's --size and --shadow read back by libpng and libXcursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/Canvas.h"
#include "platform/Dac.h"
#include "support/Cursors.h"
#include "support/Support.h"

// Last: X11's headers define short macro names.
#include <X11/Xcursor/Xcursor.h>

namespace {

namespace fs = std::filesystem;
using support::Bytes;

// An opaque white image with these pixels drawn ('#'), rows of equal length.
formats::RgbaImage Drawn(const std::vector<std::string>& rows, int hot_x = 0, int hot_y = 0) {
    formats::RgbaImage image{int(rows[0].size()), int(rows.size()), hot_x, hot_y, {}};
    for (const std::string& row : rows) {
        for (char c : row) {
            const uint8_t v = c == '#' ? 255 : 0;
            image.rgba.insert(image.rgba.end(), {v, v, v, v});
        }
    }
    return image;
}

std::vector<int> Alphas(const formats::RgbaImage& image) {
    std::vector<int> alphas;
    for (size_t i = 3; i < image.rgba.size(); i += 4) alphas.push_back(image.rgba[i]);
    return alphas;
}

TEST(FormatsCanvasTest, TheSmallestCanvasThatHoldsTheCursor) {
    const struct {
        int width, height, size;
    } cases[] = {{1, 1, 24},  {24, 24, 24}, {25, 3, 32}, {3, 32, 32},
                 {33, 1, 48}, {48, 48, 48}, {49, 1, 0},  {1, 61, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(formats::SmallestCanvas(c.width, c.height), c.size) << c.width << "x" << c.height;
    }
    std::string reason;
    int size = 0;
    EXPECT_FALSE(formats::ChooseCanvas(Drawn({"#"}), {20, false}, &size, &reason));
    EXPECT_NE(reason.find("24, 32 or 48"), std::string::npos) << reason;
    EXPECT_TRUE(formats::ChooseCanvas(Drawn({"#"}), {48, false}, &size, &reason));
    EXPECT_EQ(size, 48);
}

TEST(FormatsCanvasTest, TheCursorIsCentredInWholePixelsAndScaledWithItsHotSpot) {
    // A 3 x 2 drawing on 24: 21 and 22 pixels to spare, the odd one right and
    // below, so its top-left lands at (10, 11).
    const formats::RgbaImage drawing = Drawn({"#..", ".##"}, 2, 1);
    for (int scale = 1; scale <= 3; ++scale) {
        SCOPED_TRACE(scale);
        formats::RgbaImage canvas;
        std::string reason;
        ASSERT_TRUE(formats::PlaceOnCanvas(drawing, 24, scale, false, &canvas, &reason)) << reason;
        EXPECT_EQ(canvas.width, 24 * scale);
        EXPECT_EQ(canvas.height, 24 * scale);
        EXPECT_EQ(canvas.hot_x, 12 * scale);
        EXPECT_EQ(canvas.hot_y, 12 * scale);
        std::vector<int> expected(size_t(24 * scale) * 24 * scale, 0);
        for (auto [x, y] : {std::pair{10, 11}, {11, 12}, {12, 12}}) {
            for (int sy = 0; sy < scale; ++sy) {
                for (int sx = 0; sx < scale; ++sx) {
                    expected[size_t(y * scale + sy) * 24 * scale + x * scale + sx] = 255;
                }
            }
        }
        EXPECT_EQ(Alphas(canvas), expected);
    }
    formats::RgbaImage canvas;
    std::string reason;
    EXPECT_FALSE(
        formats::PlaceOnCanvas(Drawn({std::string(25, '#')}), 24, 1, false, &canvas, &reason));
    EXPECT_NE(reason.find("25 x 1 pixels with its hot spot, larger than the 24 x 24 canvas"),
              std::string::npos)
        << reason;
}

// The indexed frames of an animation land where PlaceOnCanvas puts the
// same cursor, the hot spot inside, before or past the drawing.
TEST(FormatsCanvasTest, AnAnimationsFramesLandWhereTheCanvasPutsTheCursor) {
    const formats::Palette palette = support::DefaultPalette();
    struct Case {
        int width, height, hot_x, hot_y, size;
    };
    const Case cases[] = {
        {3, 2, 1, 1, 24},    {5, 7, -3, -2, 24}, {4, 3, 9, 6, 32},
        {11, 19, 0, 18, 24}, {48, 1, 0, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " hot " +
                     std::to_string(c.hot_x) + "," + std::to_string(c.hot_y));
        const support::TestCursor one = support::PatternCursor(c.width, c.height, 0, 0);
        formats::Cursor cursor{c.width, c.height, c.hot_x, c.hot_y, {{one.pixels, 50}}};
        Bytes second = one.pixels;
        std::reverse(second.begin(), second.end());
        cursor.frames.push_back({second, 70});
        const formats::Cursor placed = formats::CursorOnCanvas(cursor, c.size);
        ASSERT_EQ(placed.frames.size(), 2u);
        EXPECT_EQ(placed.frames[1].delay_ms, 70);
        for (size_t i = 0; i < 2; ++i) {
            const formats::RgbaImage got =
                formats::ShapeToImage(formats::FrameImage(placed, i), palette);
            formats::RgbaImage want;
            std::string reason;
            ASSERT_TRUE(formats::PlaceOnCanvas(
                formats::ShapeToImage(formats::FrameImage(cursor, i), palette), c.size, 1, false,
                &want, &reason))
                << reason;
            EXPECT_EQ(got.width, c.size);
            EXPECT_EQ(std::make_pair(got.hot_x, got.hot_y), std::make_pair(want.hot_x, want.hot_y));
            EXPECT_EQ(got.rgba, want.rgba) << i;
        }
    }
}

TEST(FormatsCanvasTest, TheShadowIsTheShapeMovedOneDownRightBlurredAtFortyPercent) {
    // Two pixels: the shadow covers them moved by (1, 1) and spread over a
    // 3 x 3 box, 102 (40 % of 255) for a full box, 102 * n / 9 rounded.
    const formats::RgbaImage shadowed = formats::WithShadow(Drawn({"##"}, 1, 0));
    EXPECT_EQ(shadowed.width, 4);
    EXPECT_EQ(shadowed.height, 3);
    EXPECT_EQ(shadowed.hot_x, 1);
    EXPECT_EQ(shadowed.hot_y, 0);
    EXPECT_EQ(Alphas(shadowed), (std::vector<int>{255, 255, 23, 11,  //
                                                  11, 23, 23, 11,    //
                                                  11, 23, 23, 11}));
    for (size_t i = 8; i < shadowed.rgba.size(); i += 4) {
        EXPECT_EQ(shadowed.rgba[i] | shadowed.rgba[i + 1] | shadowed.rgba[i + 2], 0) << "black";
    }
    // A filled 3 x 3 block: its full box gives 40 % just below its corner.
    const formats::RgbaImage block = formats::WithShadow(Drawn({"###", "###", "###"}));
    EXPECT_EQ(Alphas(block)[size_t(3 * 5 + 3)], 45);  // four of nine
    EXPECT_EQ(Alphas(block)[size_t(2 * 5 + 3)], 68);  // six of nine
    EXPECT_EQ(Alphas(block)[size_t(4 * 5 + 4)], 11);  // the far corner
    EXPECT_EQ(Alphas(formats::WithShadow(
                  Drawn({"#####", "#####", "#####", "#####", "#####"})))[size_t(5 * 7 + 3)],
              68);
    // On a canvas the shadow is cut at the edge rather than growing it.
    formats::RgbaImage canvas;
    std::string reason;
    ASSERT_TRUE(
        formats::PlaceOnCanvas(Drawn({std::string(24, '#')}), 24, 1, true, &canvas, &reason));
    EXPECT_EQ(canvas.width, 24);
    EXPECT_EQ(Alphas(canvas)[size_t(12 * 24 + 1)], 23);
}

support::RunResult Convert(const std::vector<std::string>& args,
                           const support::TestCursor& cursor) {
    std::vector<std::string> all = {"--convert", "in.kur"};
    all.insert(all.end(), args.begin(), args.end());
    return support::RunExecutable(all, {}, [&](const std::string& dir) {
        support::WriteBytes(dir + "/in.kur", support::KurBytes(cursor));
    });
}

// Whether a pixel of the drawing at 1x is drawn, after the drawing's
// placement (left, top) and at this scale.
bool DrawnAt(const support::TestCursor& cursor, const support::Exported& e, int scale, int x,
             int y) {
    const int cx = x / scale - e.left, cy = y / scale - e.top;
    return cx >= 0 && cy >= 0 && cx < cursor.width && cy < cursor.height &&
           cursor.pixels[size_t(cy * cursor.width + cx)] != 0;
}

TEST(FormatsCanvasTest, AShadowedExportIsSoftOnlyInTheShadowForLibpngAndLibXcursor) {
    const support::TestCursor cursor = support::PatternCursor(11, 17, 2, 3);
    const uint8_t* palette = platform::VgaDefaultPalette();
    // PNG at 1x: the drawing grows by two right and below, the hot spot stays.
    const auto png_run = Convert({"out.png", "--shadow"}, cursor);
    ASSERT_EQ(png_run.exit_code, 0) << png_run.err;
    const support::PngContents png = support::ReadRgbaPng(png_run.Path("out.png"));
    EXPECT_EQ(png.width, 13);
    EXPECT_EQ(png.height, 19);
    EXPECT_EQ(png.text.at("x_hot"), "2");
    EXPECT_EQ(png.text.at("y_hot"), "3");
    const support::Exported at_one{};
    int soft = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const uint8_t* p = &png.rgba[size_t(y * png.width + x) * 4];
            if (DrawnAt(cursor, at_one, 1, x, y)) {
                const auto colour =
                    support::IndexRgba(palette, cursor.pixels[size_t(y * cursor.width + x)]);
                EXPECT_TRUE(std::equal(colour.begin(), colour.end(), p)) << x << "," << y;
            } else {
                EXPECT_LT(p[3], 255) << x << "," << y;
                EXPECT_LE(p[3], 102) << x << "," << y;
                if (p[3] != 0) EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
                soft += p[3] != 0;
            }
        }
    }
    EXPECT_GT(soft, 17);
    // The corner below and right of the last pixel is shadow; the top-left
    // corner's left neighbour column is not.
    EXPECT_GT(png.rgba[size_t(18 * 13 + 12) * 4 + 3], 0);

    // Xcursor: libXcursor gives premultiplied pixels; every partly
    // transparent one lies outside the drawing, at every scale.
    const auto xc_run = Convert({"out", "--format", "xcursor", "--shadow"}, cursor);
    ASSERT_EQ(xc_run.exit_code, 0) << xc_run.err;
    XcursorImages* images = XcursorFilenameLoadAllImages(xc_run.Path("out").c_str());
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->nimage, 3);
    const support::Exported e = support::CanvasGeometry(cursor, 24);
    for (int scale = 1; scale <= 3; ++scale) {
        const XcursorImage& image = *images->images[scale - 1];
        int partial = 0;
        for (int y = 0; y < int(image.height); ++y) {
            for (int x = 0; x < int(image.width); ++x) {
                const uint32_t a = image.pixels[size_t(y) * image.width + x] >> 24;
                if (DrawnAt(cursor, e, scale, x, y)) {
                    EXPECT_EQ(a, 255u) << x << "," << y << " at " << scale << "x";
                } else {
                    EXPECT_LE(a, 102u) << x << "," << y << " at " << scale << "x";
                    if (a != 0) {
                        EXPECT_EQ(image.pixels[size_t(y) * image.width + x] & 0xFFFFFF, 0u);
                    }
                    partial += a != 0;
                }
            }
        }
        EXPECT_GT(partial, 17 * scale * scale);
    }
    XcursorImagesDestroy(images);
}

TEST(FormatsCanvasTest, SizeAndShadowOptionsRefuseWhatTheyCannotDo) {
    const support::TestCursor wide = support::PatternCursor(30, 5, 0, 0);
    const auto small = Convert({"out.cur", "--size", "24"}, wide);
    EXPECT_EQ(small.exit_code, 1);
    EXPECT_EQ(small.err.find("zuvrol: in.kur: the cursor is 30 x 5 pixels with its hot spot, "
                             "larger than the 24 x 24 canvas"),
              0u)
        << small.err;
    EXPECT_FALSE(fs::exists(small.Path("out.cur")));
    const auto fits = Convert({"out", "--format", "xcursor", "--size", "48"}, wide);
    EXPECT_EQ(fits.exit_code, 0) << fits.err;
    XcursorImages* images = XcursorFilenameLoadAllImages(fits.Path("out").c_str());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->images[2]->size, 144u);
    XcursorImagesDestroy(images);
    // PNG with --size is the 1x canvas.
    const auto png = Convert({"out.png", "--size", "32"}, wide);
    ASSERT_EQ(png.exit_code, 0) << png.err;
    EXPECT_EQ(support::ReadRgbaPng(png.Path("out.png")).width, 32);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"out.cur", "--size", "20"},
          {"out.cur", "--size", "x"},
          {"out.kur", "--shadow"},
          {"out.ani", "--shadow"}}) {
        const auto run = Convert(args, wide);
        EXPECT_EQ(run.exit_code, 2) << args[1] << " " << run.err;
        EXPECT_FALSE(fs::exists(run.Path(args[0])));
    }
}

}  // namespace
