// Windows: the raised grey panel, with an optional blue title bar, that
// every toolkit box draws itself in. Opening a window saves the screen area
// under it in an extended-memory block; closing it puts that area back, so
// the screen is exactly as before. Windows know nothing of each other:
// callers close them in the reverse order of opening.
//
// Degrading: when the heap cannot hold the whole area as one transfer
// buffer, the background moves one row at a time; when there is no buffer
// at all or no extended memory for the block, nothing is saved and closing
// the window clears its area to colour 0 and writes texts 2 and 3 of the
// text table in its top-left corner.
#pragma once

#include <cstdint>
#include <string_view>

#include "storage/Xms.h"

namespace toolkit {

struct Window {
    int16_t x = 0;
    int16_t y = 0;
    int16_t clientTop = 0;              // first row below the title bar (y without a title)
    uint16_t width = 0;                 // covers columns x .. x + width inclusive
    uint16_t height = 0;                // covers rows y .. y + height inclusive
    storage::XmsHandle saveHandle = 0;  // the saved background; 0 = not saved
    bool pointerWasShown = false;       // the pointer was on the screen at opening
};

// The longest title drawn; longer titles are cut.
inline constexpr uint8_t kWindowTitleMax = 60;

// Saves the background and draws the panel and the title (its first 60
// characters; an empty title draws no bar). A title wider than the window
// widens it to the title's width + 10 before anything is saved. Returns
// with the pointer hidden: the caller draws its content and shows the
// pointer again (drawing a button does).
void OpenWindow(int16_t x, int16_t y, uint16_t width, uint16_t height, std::string_view title,
                Window& window);
// Restores the background (or draws the notice), releases the block and
// shows the pointer again when it was shown at opening. A window is closed
// once; afterwards its record holds no block.
void CloseWindow(Window& window);
// x + width: the right edge.
int16_t WindowRight(const Window& window);

}  // namespace toolkit
