// Where the window puts the picture: the largest whole-number scale that
// fits, centred, whatever size the window (or the full screen) has.
#include <gtest/gtest.h>

#include <string>

#include "host/Frame.h"

namespace {

TEST(FitPicture, WholeScaleCentred) {
    struct Case {
        int out_width, out_height, x, y, scale;
    };
    const Case cases[] = {
        {1280, 960, 0, 0, 2},      // the default window
        {1920, 1080, 320, 60, 2},  // full screen: letterboxed on both sides
        {2560, 1440, 320, 0, 3},
        {1279, 960, 319, 240, 1},  // a pixel short of 2x: 1x, centred
        {640, 480, 0, 0, 1},
        {600, 400, -20, -40, 1},  // smaller than the picture: still centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_width) + "x" + std::to_string(c.out_height));
        const host::PictureRect rect = host::FitPicture(c.out_width, c.out_height, 640, 480);
        EXPECT_EQ(rect.scale, c.scale);
        EXPECT_EQ(rect.width, 640 * c.scale);
        EXPECT_EQ(rect.height, 480 * c.scale);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
    }
}

}  // namespace
