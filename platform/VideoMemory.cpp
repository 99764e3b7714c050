// Video memory and the text screen behind the adapter.
//
// VRAM is one block of kVramBytes with a guard of one window behind it, so a
// window placed on the last bank can be written to its full 64 KB without
// leaving the block. A window that the current mode lacks points at a
// scratch area instead, so a stray write through it harms nothing visible.
#include "platform/VideoMemory.h"

#include <algorithm>
#include <memory>

namespace platform {
namespace {

struct VideoMemoryState {
    std::unique_ptr<uint8_t[]> vram{new uint8_t[kVramBytes + kVramGuardBytes]()};
    std::unique_ptr<uint8_t[]> scratch{new uint8_t[kWindowBytes]()};
    uint32_t window_offset[2] = {0, 0};
    bool window_present[2] = {true, true};
    uint16_t text[kTextColumns * kTextRows] = {};
    TextCursor cursor;
    uint64_t text_generation = 0;

    VideoMemoryState() { std::fill(std::begin(text), std::end(text), uint16_t(0x0720)); }
};

VideoMemoryState& State() {
    static VideoMemoryState state;
    return state;
}

}  // namespace

uint8_t* WindowPointer(uint8_t window) {
    VideoMemoryState& s = State();
    if (window > 1 || !s.window_present[window]) return s.scratch.get();
    return s.vram.get() + s.window_offset[window];
}

uint8_t* Vram() { return State().vram.get(); }

uint16_t* TextScreen() { return State().text; }
TextCursor& TextCursorPosition() { return State().cursor; }
uint64_t TextScreenGeneration() { return State().text_generation; }
void TouchTextScreen() { ++State().text_generation; }

void VideoMemoryReset() {
    VideoMemoryState& s = State();
    ClearVram();
    std::fill_n(s.scratch.get(), kWindowBytes, uint8_t(0));
    s.window_offset[0] = s.window_offset[1] = 0;
    s.window_present[0] = s.window_present[1] = true;
    ClearTextScreen();
}

void ClearVram() { std::fill_n(State().vram.get(), kVramBytes + kVramGuardBytes, uint8_t(0)); }

void ClearTextScreen() {
    VideoMemoryState& s = State();
    std::fill(std::begin(s.text), std::end(s.text), uint16_t(0x0720));
    s.cursor = TextCursor{};
    TouchTextScreen();
}

void SetWindowOffset(uint8_t window, uint32_t vram_offset) {
    if (window > 1) return;
    // Offsets come from the adapter, which checks them; the clamp only keeps
    // a faulty caller inside the block.
    State().window_offset[window] = std::min<uint32_t>(vram_offset, kVramBytes);
}

uint32_t WindowOffset(uint8_t window) { return window > 1 ? 0 : State().window_offset[window]; }

void SetWindowPresent(uint8_t window, bool present) {
    if (window <= 1) State().window_present[window] = present;
}

}  // namespace platform
