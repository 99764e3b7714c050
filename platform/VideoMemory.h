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

// Adapter side (VideoBios.cpp). Offsets are VRAM byte offsets below
// kVramBytes; a window that does not exist shows the scratch area.
void VideoMemoryReset();  // VRAM and text screen cleared, windows at 0, both present
void ClearVram();
void ClearTextScreen();  // blanks with attribute 07h, cursor home
void SetWindowOffset(uint8_t window, uint32_t vram_offset);
uint32_t WindowOffset(uint8_t window);
void SetWindowPresent(uint8_t window, bool present);

}  // namespace platform
