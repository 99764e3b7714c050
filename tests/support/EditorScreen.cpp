/*
 * Turns an EditorModel into the colour each screen pixel must have and compares a screenshot with
 * it. ShowsEditorModel checks the size first, then asks ExpectedEditorPixel about each pixel,
 * leaving out those the model does not cover and those in the skip box.
 */
#include "tests/support/EditorScreen.h"

#include <sstream>

namespace support {
namespace {

constexpr int kScreenWidth = 640;

}  // namespace

int ExpectedEditorPixel(const EditorModel& m, int x, int y) {
    if (x <= 480) {
        // Column 480 still counts as grid because it is the closing line: 480 % 10 is 0, so it
        // returns before the cell lookup, whose column stays at most 47.
        const int mx = 10 * m.hot_x, my = 10 * m.hot_y;
        const bool marker = ((x == mx || x == mx + 10) && y >= my && y <= my + 10) ||
                            ((y == my || y == my + 10) && x >= mx && x <= mx + 10);
        if (marker) return 10;
        if (x % 10 == 0 || y % 10 == 0) return 6;
        const uint8_t cell = m.grid[size_t((y / 10) * 48 + x / 10)];
        return cell != 0 ? cell : m.background;
    }
    if ((x == 591 && y <= 48) || (y == 48 && x >= 591)) return 7;
    if (x >= 592 && y < 48) return m.preview_drawn ? m.preview[size_t(y * 48 + x - 592)] : 0;
    return -1;
}

::testing::AssertionResult ShowsEditorModel(const host::Picture& image, const EditorModel& m,
                                            SkipBox skip) {
    if (image.width != kScreenWidth || image.height != 480) {
        return ::testing::AssertionFailure()
               << "screen is " << image.width << " x " << image.height;
    }
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const int want = ExpectedEditorPixel(m, x, y);
            const int got = image.indices[size_t(y * kScreenWidth + x)];
            if (want < 0 || want == got) continue;
            if (x >= skip.x1 && x <= skip.x2 && y >= skip.y1 && y <= skip.y2) continue;
            // Counts each wrong pixel but describes only the first five, to keep the message
            // short.
            if (wrong++ < 5) first << " (" << x << "," << y << ") is " << got << " not " << want;
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
}

}  // namespace support
