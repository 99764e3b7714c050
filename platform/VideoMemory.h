// Video memory: at least 2 MB of VRAM plus a 64 KB guard, seen by the program
// through the 64 KB windows of the current bank. A window's pointer is
// VRAM + position x granularity; the window-position call (4F05h or the
// window routine) moves it, so the display unit fetches the pointer again
// after each bank switch. Writes through it are plain memory writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr size_t kVramBytes = 2u << 20;
inline constexpr size_t kVramGuardBytes = 64u << 10;
inline constexpr size_t kWindowBytes = 64u << 10;
inline constexpr int kTextColumns = 80, kTextRows = 25;

// The 64 KB the window (0 = A, 1 = B) currently shows. Never null: a window
// the adapter lacks points at a scratch area.
uint8_t* WindowPointer(uint8_t window);

// The whole VRAM, for the host (the visible picture starts at offset 0) and
// for tests.
uint8_t* Vram();

// The 80 x 25 text screen: character (low byte) and attribute (high byte)
// per cell, row after row.
uint16_t* TextScreen();
struct TextCursor {
    uint8_t column = 0, row = 0;
};
TextCursor& TextCursorPosition();
// Bumped by every console write and text-mode change, so a host knows the
// text screen changed.
uint64_t TextScreenGeneration();
void TouchTextScreen();

// What changed, without comparing pictures: the display unit announces every
// write it makes to VRAM as a range of offsets, and the host takes the union
// of the ranges at its polls. Whoever writes VRAM by other means (a test)
// announces it the same way.
void NoteVramWrite(uint32_t offset, uint32_t bytes);
struct VramDamage {
    uint32_t first = 0, end = 0;  // offsets [first, end); none when end <= first
    bool empty() const { return end <= first; }
};
// True when writes wait to be taken (the pointer's own writes excluded
// while they may still cancel out, see below).
bool VramDamaged();
VramDamage TakeVramDamage();

// The software pointer's writes. The program hides its pointer before it
// draws and shows it again afterwards, reading the mouse in between; a
// host that looked at the picture then would see it without the pointer,
// and after the show the picture is often what it was before the hide. So
// the pointer brackets its own writes with these calls: its writes are kept
// apart, dropped when a show puts the same shape at the same place that the
// hide before it cleared, and otherwise added to the damage at the show or
// at the first poll after the hide that is not inside a show. While a show
// is in progress (PointerDrawing), the picture is not one to present.
struct PointerPlace {
    uint32_t shape = 0;  // bumped by the pointer at every new shape
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    bool operator==(const PointerPlace&) const = default;
};
void PointerDrawBegin();
void PointerDrawEnd(bool shown, const PointerPlace& place);
bool PointerDrawing();
// Called by the host at a poll outside a show: a hide that no show
// followed counts as damage now.
void SettlePointerDamage();

// Adapter side (VideoBios.cpp). Offsets are VRAM byte offsets below
// kVramBytes; a window that does not exist shows the scratch area.
void VideoMemoryReset();  // VRAM and text screen cleared, windows at 0, both present
void ClearVram();
void ClearTextScreen();  // blanks with attribute 07h, cursor home
void SetWindowOffset(uint8_t window, uint32_t vram_offset);
uint32_t WindowOffset(uint8_t window);
void SetWindowPresent(uint8_t window, bool present);

}  // namespace platform
