// The software pointer: a save-under buffer and a transparent draw.
//
// The save rectangle is the shape's rectangle at the mouse position pushed
// back onto the screen, so it always covers the visible part of the shape,
// which is drawn unclamped and clipped at the screen edges. The pointer
// lives on the visible page: while the display draws on its second page,
// every screen access here toggles to the visible page and back. It also
// clips to the whole screen, whatever clip rectangle the caller set, so that
// what is saved, drawn and restored always covers the same pixels.
#include "input/Pointer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/ImageBlock.h"
#include "formats/Formats.h"
#include "formats/Kur.h"
#include "input/Mouse.h"
#include "platform/Dac.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/VideoMemory.h"
#include "storage/ReadSource.h"
#include "storage/WholeFiles.h"

namespace input {
namespace {

// No cursor file comes near this (the conversion's limit too).
constexpr uint32_t kMaxImportBytes = 16 << 20;

struct PointerState {
    const uint8_t* image = nullptr;  // the current shape's pixels, not owned
    uint16_t width = 0, height = 0;
    int16_t hot_x = 0, hot_y = 0;
    uint8_t* save = nullptr;  // width x height bytes, owned
    size_t save_bytes = 0;
    bool shown = false;
    int16_t drawn_x = 0, drawn_y = 0;
    int16_t save_x = 0, save_y = 0;
    uint32_t shape = 0;  // counts the shapes made current
    // The animation (its frames are detail::pointer_frames): how many, the
    // one shown, when the next is due.
    int frame_count = 0;
    int frame = 0;
    uint64_t next_change_ms = 0;
};
PointerState state;

// Brackets every screen access: the visible page and the full-screen clip.
struct ScreenAccess {
    int16_t clip[4];
    bool toggled;
    ScreenAccess() {
        display::DisplayState& s = display::Display();
        clip[0] = s.ClipX1;
        clip[1] = s.ClipY1;
        clip[2] = s.ClipX2;
        clip[3] = s.ClipY2;
        toggled = s.SecondPageSelected != 0;
        if (toggled) display::ToggleDrawPage();
        display::ResetClip();
    }
    ~ScreenAccess() {
        display::DisplayState& s = display::Display();
        if (toggled) display::ToggleDrawPage();
        s.ClipX1 = clip[0];
        s.ClipY1 = clip[1];
        s.ClipX2 = clip[2];
        s.ClipY2 = clip[3];
    }
};

void PlaceSaveRectangle(int16_t x, int16_t y) {
    const display::DisplayState& s = display::Display();
    int32_t sx = int32_t(x) - state.hot_x;
    int32_t sy = int32_t(y) - state.hot_y;
    if (sx < 0) sx = 0;
    if (sy < 0) sy = 0;
    const int32_t max_x = int32_t(s.ScreenMaxX) - state.width + 1;
    const int32_t max_y = int32_t(s.ScreenMaxY) - state.height + 1;
    if (sx > max_x) sx = max_x;
    if (sy > max_y) sy = max_y;
    state.save_x = int16_t(sx);
    state.save_y = int16_t(sy);
}

// A shape larger than the screen (a large shape in a small mode) has no
// save rectangle on the screen, so nothing could restore what it covers: it
// is not drawn at all.
bool FitsScreen() {
    const display::DisplayState& s = display::Display();
    return state.width <= s.ScreenMaxX + 1 && state.height <= s.ScreenMaxY + 1;
}

void SaveAndDraw(int16_t x, int16_t y) {
    state.drawn_x = x;
    state.drawn_y = y;
    PlaceSaveRectangle(x, y);
    display::GetImage(state.save_x, state.save_y, int16_t(state.save_x + state.width - 1),
                      int16_t(state.save_y + state.height - 1), state.save);
    display::PutImageTransparent(int16_t(x - state.hot_x), int16_t(y - state.hot_y), state.width,
                                 state.height, state.image);
}

// Where the pointer is drawn, for the host's view of the pointer's writes
// (platform/VideoMemory.h): a show that draws the same shape at the place
// the hide before it cleared has changed nothing.
platform::PointerPlace Place() {
    return {state.shape, int16_t(state.drawn_x - state.hot_x), int16_t(state.drawn_y - state.hot_y),
            state.width, state.height};
}

void Restore() {
    display::PutImage(state.save_x, state.save_y, state.width, state.height, state.save);
}

void ReleaseSaveBuffer() {
    platform::HeapFree(state.save, state.save_bytes);
    state.save = nullptr;
    state.save_bytes = 0;
}

// The header's meaning is the formats library's; the pixels are moved from
// the source straight into their heap block.
template <typename Source>
void ReadCursorShapeFrom(CursorShape& shape, Source& source) {
    uint8_t header[formats::kKurHeaderBytes] = {};
    const bool header_read = source.Read(header, sizeof header);
    const formats::KurContents kur = formats::ReadKurHeader(header);
    shape.width = uint8_t(kur.width);
    shape.height = uint8_t(kur.height);
    shape.hot_x = int8_t(kur.hot_x);
    shape.hot_y = int8_t(kur.hot_y);
    shape.image = nullptr;
    if (!header_read) return;
    const size_t size = kur.PixelCount();
    if (size == 0 || platform::HeapMaxAvail() < size) return;
    // Pixels the file does not hold are refused before the heap is asked
    // for them, with the read error their short read would have given.
    if (source.Remaining() < size) {
        source.Fail();
        return;
    }
    auto* image = static_cast<uint8_t*>(platform::HeapAlloc(size));
    if (image == nullptr) return;
    if (!source.Read(image, uint16_t(size))) {
        platform::HeapFree(image, size);
        return;
    }
    shape.image = image;
}

// A cursor of another system (.ANI, .CUR, .ICO, PNG), imported as the
// editor's F3 imports it in the adapter's colours: its first frame.
void LoadOtherShape(CursorShape& shape, std::string_view file_name, formats::Format format) {
    std::vector<uint8_t> bytes;
    bool longer = false;
    if (storage::ReadWholeFile(file_name, kMaxImportBytes, &bytes, &longer) != 0 || longer) return;
    formats::Palette palette;
    std::copy_n(platform::DacTable(), palette.size(), palette.begin());
    formats::Cursor cursor;
    std::string reason;
    if (!formats::Import(format, bytes, palette, std::nullopt, &cursor, &reason)) return;
    const size_t size = size_t(cursor.width) * size_t(cursor.height);
    if (platform::HeapMaxAvail() < size) return;
    auto* image = static_cast<uint8_t*>(platform::HeapAlloc(size));
    if (image == nullptr) return;
    std::copy_n(cursor.frames[0].pixels.begin(), size, image);
    shape.width = uint8_t(cursor.width);
    shape.height = uint8_t(cursor.height);
    shape.hot_x = int8_t(cursor.hot_x);
    shape.hot_y = int8_t(cursor.hot_y);
    shape.image = image;
}

}  // namespace

void PointerInit() {
    state = PointerState{};
    detail::pointer_frames = nullptr;
}

bool PointerShown() { return state.shown; }

bool PointerDrawnAt(int16_t x, int16_t y) { return state.drawn_x == x && state.drawn_y == y; }

void ShowPointer() {
    if (state.image == nullptr || state.shown || !FitsScreen()) return;
    // The mouse read polls the host while the pointer is still off the
    // screen; the bracket tells it that this picture is not finished.
    platform::PointerDrawBegin();
    ReadMouseState();
    {
        ScreenAccess access;
        SaveAndDraw(Mouse().x, Mouse().y);
    }
    state.shown = true;
    platform::PointerDrawEnd(true, Place());
}

void HidePointer() {
    if (!state.shown) return;
    state.shown = false;
    platform::PointerDrawBegin();
    {
        ScreenAccess access;
        Restore();
    }
    platform::PointerDrawEnd(false, Place());
}

void MovePointer(int16_t x, int16_t y) {
    if (!state.shown) return;
    platform::PointerDrawBegin();
    {
        ScreenAccess access;
        Restore();
        if (FitsScreen()) SaveAndDraw(x, y);
    }
    state.shown = FitsScreen();
    platform::PointerDrawEnd(state.shown, Place());
}

void SetPointerShape(const CursorShape& shape) {
    if (shape.image == nullptr || shape.width == 0 || shape.height == 0) return;
    StopPointerAnimation();
    const bool was_shown = state.shown;
    HidePointer();
    ReleaseSaveBuffer();
    ++state.shape;
    state.width = shape.width;
    state.height = shape.height;
    state.hot_x = shape.hot_x;
    state.hot_y = shape.hot_y;
    const size_t size = size_t(shape.width) * shape.height;
    // The heap hands out whole 16-byte paragraphs, hence the OR 15.
    if (platform::HeapMaxAvail() >= (size | 15))
        state.save = static_cast<uint8_t*>(platform::HeapAlloc(size));
    if (state.save == nullptr) {
        state.image = nullptr;
        return;
    }
    state.save_bytes = size;
    state.image = shape.image;
    if (was_shown) ShowPointer();
}

void PointerShutdown() {
    StopPointerAnimation();
    HidePointer();
    ReleaseSaveBuffer();
    state.image = nullptr;
}

void SetPointerAnimation(const PointerFrame* frames, int count) {
    StopPointerAnimation();
    if (state.image == nullptr || frames == nullptr || count < 2) return;
    detail::pointer_frames = frames;
    state.frame_count = count;
    // The first frame is due now: the next AnimatePointer shows it.
    state.frame = count - 1;
    state.next_change_ms = platform::ClockMs();
    AnimatePointer();
}

void StopPointerAnimation() {
    if (detail::pointer_frames == nullptr) return;
    detail::pointer_frames = nullptr;
    state.frame_count = 0;
    platform::ClearClockAlarm();
}

void StepPointerAnimation() {
    const uint64_t now = platform::ClockMs();
    if (now < state.next_change_ms) return;
    state.frame = (state.frame + 1) % state.frame_count;
    const PointerFrame& frame = detail::pointer_frames[state.frame];
    // On the beat of the frame before, unless the program was away for
    // longer than a frame (a box, a slow load): then from now.
    const uint64_t delay = uint64_t(frame.delay_ms > 0 ? frame.delay_ms : 1);
    state.next_change_ms =
        now - state.next_change_ms < delay ? state.next_change_ms + delay : now + delay;
    platform::SetClockAlarm(state.next_change_ms);
    if (frame.image == state.image) return;
    ++state.shape;
    state.image = frame.image;
    if (!state.shown) return;
    // Restored and drawn inside one bracket: the host never sees the
    // pointer missing.
    platform::PointerDrawBegin();
    {
        ScreenAccess access;
        Restore();
        SaveAndDraw(state.drawn_x, state.drawn_y);
    }
    platform::PointerDrawEnd(true, Place());
}

void ReadCursorShape(CursorShape& shape, storage::FileVar& file) {
    // The error stays pending in the file variable for the caller to take.
    storage::FileSource source{file};
    ReadCursorShapeFrom(shape, source);
}

void ReadCursorShapeBytes(CursorShape& shape, const uint8_t* bytes, size_t size) {
    storage::ByteSource source{bytes, size};
    ReadCursorShapeFrom(shape, source);
}

void LoadCursorShape(CursorShape& shape, std::string_view file_name) {
    shape.image = nullptr;
    const std::optional<formats::Format> format = formats::FormatFromName(file_name);
    if (format && *format != formats::Format::Kur) {
        LoadOtherShape(shape, file_name, *format);
        return;
    }
    storage::FileVar file;
    storage::AssignFile(file, file_name, storage::FileKind::Byte);
    storage::ResetFile(file);
    if (storage::IoResult(file) != 0) return;
    ReadCursorShape(shape, file);
    storage::CloseFile(file);
    storage::IoResult(file);
}

void FreeCursorShape(CursorShape& shape) {
    if (shape.image == nullptr) return;
    // The pointer shares the pixels of its current shape; freeing them under
    // it would leave it drawing from released memory.
    if (shape.image == state.image) PointerShutdown();
    platform::HeapFree(shape.image, size_t(shape.width) * shape.height);
    shape.image = nullptr;
}

}  // namespace input
