// The work of choosing among a file's sizes is held to the pixels the file
// holds: counted in pixel comparisons, never timed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/ImageChoice.h"
#include "support/Cursors.h"
#include "support/Support.h"

namespace {

using support::DefaultPalette;

// tests/fixtures/xcursor/choice_worst_case: 512 images, each of its own
// nominal size: 256 alike of 4 x 4, and 256 of 8 x 8 that are the 4 x 4
// image enlarged twice but for their last pixel. Comparing every pair that
// sizes allow, pixel by pixel, costs 256 x 256 x 64 comparisons (4.2
// million, 200 per pixel of the file); each 8 x 8 image reduced once costs
// its 64.
TEST(ImageChoice, TheWorstCaseFixtureCostsNoMoreThanItsPixelsTwice) {
    const support::Bytes bytes =
        support::ReadBytes(ZUVROL_SOURCE_DIR "/tests/fixtures/xcursor/choice_worst_case");
    formats::Cursor cursor;
    std::string reason;
    ASSERT_TRUE(formats::Import(formats::Format::Xcursor, bytes, DefaultPalette(), std::nullopt,
                                &cursor, &reason))
        << reason;
    EXPECT_EQ(cursor.width, 4);
    const uint64_t pixels = 256 * 16 + 256 * 64;
    EXPECT_LE(formats::LastChoicePixelsCompared(), 2 * pixels);
}

formats::RgbaImage Solid(int side, uint8_t red, int nominal) {
    formats::RgbaImage image;
    image.width = image.height = side;
    image.nominal = nominal;
    for (int i = 0; i < side * side; ++i) image.rgba.insert(image.rgba.end(), {red, 0, 0, 255});
    return image;
}

TEST(ImageChoice, OnlySizesThatAllowAnEnlargementAreCompared) {
    struct Case {
        const char* what;
        std::vector<formats::RgbaImage> images;
        uint64_t most;  // comparisons at most
        int chosen;
    };
    std::vector<formats::RgbaImage> alike;
    for (int i = 0; i < 100; ++i) alike.push_back(Solid(16, uint8_t(i), i + 1));
    const Case cases[] = {
        {"one size only", alike, 0, 31},
        {"sides not in proportion", {Solid(10, 1, 10), Solid(25, 1, 25), Solid(15, 1, 15)}, 0, 1},
        // 8 x 8 is the 4 x 4 enlarged and counts as it (one reduction of 64
        // pixels and one comparison of 16); 12 x 12, three times 4 x 4 in
        // size but not in colour, is reduced (144) and compared with
        // nothing, and is the size nearest 32.
        {"an enlargement", {Solid(4, 9, 4), Solid(8, 9, 8), Solid(12, 5, 12)}, 64 + 16 + 144, 2},
        // The 32 asked for is the 16 enlarged: the 16 is taken.
        {"the size asked for is an enlargement",
         {Solid(16, 9, 16), Solid(32, 9, 32)},
         1024 + 256,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const formats::RgbaImage*> candidates;
        for (const auto& image : c.images) candidates.push_back(&image);
        std::string reason;
        EXPECT_EQ(formats::ChooseSize(candidates, formats::kDefaultImportSize, &reason), c.chosen);
        EXPECT_LE(formats::LastChoicePixelsCompared(), c.most);
    }
}

}  // namespace
