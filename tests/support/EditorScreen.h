// A model of what the editor's screen must show in the grid and the
// preview, and the check of a screenshot against it pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/IndexedPng.h"

namespace support {

// A screenshot of the editor (640 x 480) and the places the tests read.
struct EditorShot {
    host::Picture image;
    uint8_t At(int x, int y) const { return image.indices[size_t(y * 640 + x)]; }
    // The colour in the middle of grid cell (c, r), at its top left corner,
    // and a preview pixel.
    uint8_t Cell(int c, int r) const { return At(10 * c + 5, 10 * r + 5); }
    uint8_t CellCorner(int c, int r) const { return At(10 * c + 1, 10 * r + 1); }
    uint8_t Preview(int c, int r) const { return At(592 + c, r); }
    // A message box or dialog stands over the grid: its blue title bar,
    // a colour the grid never shows.
    bool BoxOpen() const {
        int blue = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 480; ++x) blue += At(x, y) == 1;
        }
        return blue > 200;
    }
};

struct EditorModel {
    std::array<uint8_t, 48 * 48> grid{};     // what the grid shows (0 = empty)
    std::array<uint8_t, 48 * 48> preview{};  // what the preview last drew
    bool preview_drawn = false;
    int hot_x = 0, hot_y = 0;
    uint8_t background = 5;

    void Paint(int c, int r, uint8_t colour) { grid[size_t(r * 48 + c)] = colour; }
    uint8_t Cell(int c, int r) const { return grid[size_t(r * 48 + c)]; }
    // The preview as drawn now from the grid.
    void DrawPreview() {
        preview = grid;
        preview_drawn = true;
    }
};

// The colour the editor screen must have at (x, y); -1 where the model says
// nothing (outside the grid and the preview).
int ExpectedEditorPixel(const EditorModel& m, int x, int y);

// Pixels inside skip (x1, y1, x2, y2, inclusive) are not compared.
struct SkipBox {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};

// The 640 x 480 screenshot shows the model's grid, hot-spot marker, preview
// frame and preview.
::testing::AssertionResult ShowsEditorModel(const host::Picture& image, const EditorModel& m,
                                            SkipBox skip = {});

}  // namespace support
