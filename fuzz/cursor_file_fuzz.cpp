// The editor's cursor file load on any bytes. Whatever the file says, the
// result stays inside the 48 x 48 grid: a refused size leaves the grid
// empty, otherwise only the centred rectangle of the image holds pixels and
// the hot spot is a cell of the grid.
#include <cstdlib>

#include "editor/CursorFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const editor::CursorFileLoad load = editor::DecodeCursorFile(data, size);
    const int cells = editor::kGridCells;
    int left = 0, top = 0, right = -1, bottom = -1;  // the image's cells, inclusive
    if (!load.size_invalid) {
        if (load.width == 0 || load.width > cells || load.height == 0 || load.height > cells)
            std::abort();
        left = (cells - load.width) / 2;
        top = (cells - load.height) / 2;
        right = left + load.width - 1;
        bottom = top + load.height - 1;
        if (load.hot_spot.x < 0 || load.hot_spot.x >= cells || load.hot_spot.y < 0 ||
            load.hot_spot.y >= cells)
            std::abort();
    }
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            const bool inside = c >= left && c <= right && r >= top && r <= bottom;
            if (!inside && load.grid[size_t(r * cells + c)] != 0) std::abort();
        }
    }
    return 0;
}
