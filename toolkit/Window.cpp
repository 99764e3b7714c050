// Windows and their saved backgrounds.
//
// The background goes into an extended-memory block through a transfer
// buffer on the heap: the whole area in one move when the heap holds it
// (a heap block is at most 65,526 bytes, so only areas of up to 65,525
// pixels), otherwise one row at a time through a buffer of one row. The
// buffer is one byte longer than the data because the extended-memory
// moves round odd lengths up to even.
//
// The saved area is the part of the window that lies on the screen, which
// is the whole window for every window the toolkit opens. Reading the
// screen is not clipped, so a window reaching past an edge must not read
// what lies beyond it; such a window saves and restores its visible part.
#include "toolkit/Window.h"

#include <algorithm>

#include "common/Alloc.h"
#include "common/ShortText.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/ImageBlock.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Pointer.h"
#include "storage/Xms.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace toolkit {
namespace {

constexpr uint8_t kPanelLight = 15, kPanelDark = 8, kPanelFill = 7;
constexpr uint8_t kTitleBar = 1, kTitleText = 15;
constexpr uint8_t kNoticeBack = 0, kNoticeText = 7;
constexpr uint16_t kNoticeFirstText = 2, kNoticeSecondText = 3;
constexpr int16_t kNoticeLineStep = 9;

// Keeps a corner computed in 32 bits inside the 16-bit coordinates the
// drawing routines take.
int16_t Coordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The part of the window that lies on the screen, inclusive corners.
struct SaveArea {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t row_bytes = 0;  // x2 - x1 + 1
    uint32_t size = 0;       // row_bytes x rows; 0 when nothing is on the screen
};

SaveArea AreaOf(const Window& window) {
    const display::DisplayState& d = display::Display();
    const int32_t x1 = std::max<int32_t>(window.x, 0);
    const int32_t y1 = std::max<int32_t>(window.y, 0);
    const int32_t x2 = std::min<int32_t>(int32_t(window.x) + window.width, d.ScreenMaxX);
    const int32_t y2 = std::min<int32_t>(int32_t(window.y) + window.height, d.ScreenMaxY);
    SaveArea area;
    if (x1 > x2 || y1 > y2) return area;
    area.x1 = int16_t(x1);
    area.y1 = int16_t(y1);
    area.x2 = int16_t(x2);
    area.y2 = int16_t(y2);
    area.row_bytes = uint16_t(x2 - x1 + 1);
    area.size = uint32_t(area.row_bytes) * uint32_t(y2 - y1 + 1);
    return area;
}

// A transfer buffer for the area: the whole area when the heap has a block
// for it, else one row, else none.
struct TransferBuffer {
    uint8_t* bytes = nullptr;
    bool whole = false;
};

TransferBuffer AskForBuffer(const SaveArea& area) {
    TransferBuffer buffer;
    common::AllocBlock(buffer.bytes, int32_t(std::min<uint32_t>(area.size + 1, INT32_MAX)));
    if (buffer.bytes != nullptr) {
        buffer.whole = true;
        return buffer;
    }
    common::AllocBlock(buffer.bytes, int32_t(area.row_bytes) + 1);
    return buffer;
}

// Copies the area into the block; false when a store failed, so the block
// does not hold the background.
bool SaveBackground(const SaveArea& area, const TransferBuffer& buffer, storage::XmsHandle block) {
    if (buffer.whole) {
        display::GetImage(area.x1, area.y1, area.x2, area.y2, buffer.bytes);
        storage::XmsStore(block, 0, buffer.bytes, uint16_t(area.size));
        return storage::XmsError() == storage::kXmsOk;
    }
    for (int32_t r = area.y1; r <= area.y2; ++r) {
        display::GetImage(area.x1, int16_t(r), area.x2, int16_t(r), buffer.bytes);
        storage::XmsStore(block, uint32_t(r - area.y1) * area.row_bytes, buffer.bytes,
                          area.row_bytes);
        if (storage::XmsError() != storage::kXmsOk) return false;
    }
    return true;
}

// Copies the block back onto the screen; false when a fetch failed, so
// what was put back cannot be trusted.
bool RestoreBackground(const SaveArea& area, const TransferBuffer& buffer,
                       storage::XmsHandle block) {
    const uint16_t rows = uint16_t(area.y2 - area.y1 + 1);
    if (buffer.whole) {
        storage::XmsFetch(buffer.bytes, block, 0, uint16_t(area.size));
        if (storage::XmsError() != storage::kXmsOk) return false;
        display::PutImage(area.x1, area.y1, area.row_bytes, rows, buffer.bytes);
        return true;
    }
    for (int32_t r = area.y1; r <= area.y2; ++r) {
        storage::XmsFetch(buffer.bytes, block, uint32_t(r - area.y1) * area.row_bytes,
                          area.row_bytes);
        if (storage::XmsError() != storage::kXmsOk) return false;
        display::PutImage(area.x1, int16_t(r), area.row_bytes, 1, buffer.bytes);
    }
    return true;
}

// Clears the window to black and says, in the default font, that its
// background could not be kept. The caller's text style comes back even
// when the heap had no room to push it.
void DrawNotice(const Window& window) {
    const int16_t x = window.x, y = window.y;
    display::FillBox(x, y, Coordinate(int32_t(x) + window.width),
                     Coordinate(int32_t(y) + window.height), kNoticeBack, display::kDrawCopy);
    const display::SavedTextStyle saved = display::SaveTextStyle();
    display::SelectFont(DefaultFont(), true);
    display::DrawText(x, y, kNoticeText, display::kDrawCopy, GetText(kNoticeFirstText));
    display::DrawText(x, Coordinate(int32_t(y) + kNoticeLineStep), kNoticeText, display::kDrawCopy,
                      GetText(kNoticeSecondText));
    display::RestoreSavedTextStyle(saved);
}

}  // namespace

void OpenWindow(int16_t x, int16_t y, uint16_t width, uint16_t height, std::string_view title,
                Window& window) {
    title = title.substr(0, kWindowTitleMax);
    window = Window{};
    window.pointerWasShown = input::PointerShown();
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;

    // A wide title widens the window before anything is saved, so the
    // saved area is the area the panel covers.
    display::MeasureText(title);
    const display::TextExtentBox title_box = display::Text().TextExtent;
    if (!title.empty() && int32_t(title_box.ExtentWidth) + 10 > window.width) {
        window.width = uint16_t(std::min<int32_t>(title_box.ExtentWidth + 10, UINT16_MAX));
    }

    const SaveArea area = AreaOf(window);
    TransferBuffer buffer;
    if (area.size != 0) buffer = AskForBuffer(area);
    if (buffer.bytes != nullptr) {
        const uint32_t kb = area.size / 1024 + 1;
        if (kb <= UINT16_MAX) storage::XmsAlloc(window.saveHandle, uint16_t(kb));
        if (kb > UINT16_MAX || storage::XmsError() != storage::kXmsOk) window.saveHandle = 0;
    }

    input::HidePointer();
    if (window.saveHandle != 0 && !SaveBackground(area, buffer, window.saveHandle)) {
        storage::XmsFree(window.saveHandle);
        window.saveHandle = 0;
    }
    common::FreeBlock(buffer.bytes);

    const int16_t right = Coordinate(int32_t(x) + window.width);
    display::BevelBox(x, y, right, Coordinate(int32_t(y) + window.height), kPanelLight, kPanelDark,
                      kPanelFill, display::kDrawFilled);
    window.clientTop = y;
    if (!title.empty()) {
        display::FillBox(
            Coordinate(int32_t(x) + 2), Coordinate(int32_t(y) + 2), Coordinate(int32_t(right) - 3),
            Coordinate(int32_t(y) + title_box.ExtentHeight + 4), kTitleBar, display::kDrawCopy);
        display::DrawText(Coordinate(int32_t(x) + 6 - title_box.ExtentOffsetX),
                          Coordinate(int32_t(y) + 4 - title_box.ExtentOffsetY), kTitleText,
                          display::kDrawCopy, title);
        window.clientTop = Coordinate(int32_t(y) + title_box.ExtentHeight + 4);
    }
}

void CloseWindow(Window& window) {
    const SaveArea area = AreaOf(window);
    TransferBuffer buffer;
    if (window.saveHandle != 0) {
        buffer = AskForBuffer(area);
        if (buffer.bytes == nullptr) {
            storage::XmsFree(window.saveHandle);
            window.saveHandle = 0;
        }
    }

    input::HidePointer();
    bool restored = false;
    if (window.saveHandle != 0) {
        restored = RestoreBackground(area, buffer, window.saveHandle);
        storage::XmsFree(window.saveHandle);
        window.saveHandle = 0;
        common::FreeBlock(buffer.bytes);
    }
    if (!restored) DrawNotice(window);

    if (window.pointerWasShown) input::ShowPointer();
}

int16_t WindowRight(const Window& window) { return Coordinate(int32_t(window.x) + window.width); }

}  // namespace toolkit
