// The software mouse pointer and the cursor shapes it is drawn from.
//
// The pointer is drawn by the program itself from a CursorShape, into the
// visible page, with the screen under it kept in a save buffer. Showing and
// hiding are a flag, not a count: one ShowPointer after several hides shows
// it, and every drawing routine hides it before touching the screen and
// shows it afterwards, so the saved background stays true.
//
// Shapes are read from cursor files (.KUR, formats/Kur.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ShortText.h"
#include "storage/Files.h"

namespace input {

struct CursorShape {
    uint8_t width = 0;
    uint8_t height = 0;
    int8_t hot_x = 0;  // from the image's left column; may lie outside the image
    int8_t hot_y = 0;  // from the image's top row
    // width x height bytes on the program heap (platform::HeapAlloc), owned
    // by whoever loaded the shape; null when loading failed.
    uint8_t* image = nullptr;
};

// Reads a shape from the current position of an open byte file. The image
// is null when the header or the pixels are cut short, when width x height
// is 0, or when the heap has no block large enough; no ranges are checked.
// Pixels the rest of the file cannot hold are never allocated: they leave
// the read error pending, as their short read would.
void ReadCursorShape(CursorShape& shape, storage::FileVar& file);
// The same reader over bytes in memory; never reads past size.
void ReadCursorShapeBytes(CursorShape& shape, const uint8_t* bytes, size_t size);
// Opens the named cursor file, reads it and closes it; null image on any
// failure. A name that means another system's cursor (.ANI, .CUR, .ICO,
// PNG: formats::FormatFromName) is imported through formats/ in the
// adapter's colours, its first frame.
void LoadCursorShape(CursorShape& shape, std::string_view file_name);
// Releases the image (and stops the pointer using it when it is current,
// and an animation).
void FreeCursorShape(CursorShape& shape);

// Makes the shape the pointer image; the pointer shares, not copies, the
// pixels, so the shape must stay alive while it is current. A shape without
// image changes nothing; any other stops an animation. Too little heap for the save buffer leaves
// the pointer without a shape, hidden.
void SetPointerShape(const CursorShape& shape);
void ShowPointer();
void HidePointer();
bool PointerShown();
// Redraws the shown pointer for the mouse position (x, y).
void MovePointer(int16_t x, int16_t y);
// Whether the shown pointer was last drawn for (x, y).
bool PointerDrawnAt(int16_t x, int16_t y);
// Hides the pointer, releases the save buffer and forgets the image.
void PointerShutdown();

// An animated pointer: the images of frames of the current shape's size
// and hot spot, each shown for its delay in milliseconds of the machine's
// clock (platform::ClockMs), in a loop. The images stay the caller's and
// must live until the animation stops. With fewer than two frames nothing
// animates. The first frame shows at once.
struct PointerFrame {
    const uint8_t* image = nullptr;
    int delay_ms = 0;
};
void SetPointerAnimation(const PointerFrame* frames, int count);
// Keeps the image shown now and forgets the frames; their alarm goes.
void StopPointerAnimation();

// AnimatePointer's work while an animation plays (only then).
void StepPointerAnimation();
namespace detail {
// The playing animation's frames, null when none plays (Pointer.cpp owns it).
inline const PointerFrame* pointer_frames = nullptr;
}  // namespace detail
// Shows the next frame when its time has come, in place and in one draw,
// so the pointer never flickers, and sets the clock's alarm for the one
// after it, so a host sleeps between changes. Between changes it only
// reads the clock. PollMouse runs it, so every waiting loop animates;
// with no animation it is an inline test, since every poll pays for it.
inline void AnimatePointer() {
    if (detail::pointer_frames != nullptr) StepPointerAnimation();
}

// No shape, no save buffer, hidden (run by MouseInit).
void PointerInit();

}  // namespace input
