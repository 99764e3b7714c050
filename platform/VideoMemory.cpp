// Video memory and the text screen behind the adapter.
//
// VRAM is one block of kVramBytes with a guard of one window behind it, so a
// window placed on the last bank can be written to its full 64 KB without
// leaving the block. A window that the current mode lacks points at a
// scratch area instead, so a stray write through it harms nothing visible.
#include "platform/VideoMemory.h"

#include <algorithm>
#include <memory>

#include "platform/ZeroPages.h"

namespace platform {
namespace {

struct VideoMemoryState {
    ZeroPages vram{kVramBytes + kVramGuardBytes};
    std::unique_ptr<uint8_t[]> scratch{new uint8_t[kWindowBytes]()};
    uint32_t window_offset[2] = {0, 0};
    bool window_present[2] = {true, true};
    uint16_t text[kTextColumns * kTextRows] = {};
    TextCursor cursor;
    uint64_t text_generation = 0;

    VideoMemoryState() { std::fill(std::begin(text), std::end(text), uint16_t(0x0720)); }
};

// The announced writes, apart from the rest so that the display's every
// span reaches them without the guard of a function's static.
struct DamageWatch {
    VramDamage damage;
    VramDamage pointer_damage;  // the pointer's writes, kept apart
    bool pointer_writing = false;
    bool hide_pending = false;  // pointer_damage holds a hide no show followed yet
    PointerPlace hidden_at;
};
DamageWatch watch;

VideoMemoryState& State() {
    static VideoMemoryState state;
    return state;
}

void Add(VramDamage& into, uint32_t first, uint32_t end) {
    if (end <= first) return;
    if (into.empty()) {
        into = {first, end};
        return;
    }
    if (first < into.first) into.first = first;
    if (end > into.end) into.end = end;
}

void FoldPointerDamage(DamageWatch& s) {
    Add(s.damage, s.pointer_damage.first, s.pointer_damage.end);
    s.pointer_damage = VramDamage{};
    s.hide_pending = false;
}

}  // namespace

void NoteVramWrite(uint32_t offset, uint32_t bytes) {
    DamageWatch& s = watch;
    const uint32_t first = std::min<uint32_t>(offset, kVramBytes);
    const uint32_t end = std::min<uint64_t>(uint64_t(offset) + bytes, kVramBytes);
    Add(s.pointer_writing ? s.pointer_damage : s.damage, first, end);
}

bool VramDamaged() { return !watch.damage.empty(); }

VramDamage TakeVramDamage() {
    DamageWatch& s = watch;
    const VramDamage taken = s.damage;
    s.damage = VramDamage{};
    return taken;
}

void PointerDrawBegin() { watch.pointer_writing = true; }

void PointerDrawEnd(bool shown, const PointerPlace& place) {
    DamageWatch& s = watch;
    s.pointer_writing = false;
    if (!shown) {
        // A second hide with no show in between cannot happen (showing is
        // a flag); if it did, the writes so far simply count.
        if (s.hide_pending) FoldPointerDamage(s);
        s.hide_pending = true;
        s.hidden_at = place;
        return;
    }
    if (s.hide_pending && s.hidden_at == place) {
        // The show put back exactly what the hide took away: whatever else
        // changed under the pointer meanwhile was written, and noted, by
        // the drawing in between.
        s.pointer_damage = VramDamage{};
        s.hide_pending = false;
        return;
    }
    FoldPointerDamage(s);
}

bool PointerDrawing() { return watch.pointer_writing; }

void SettlePointerDamage() {
    DamageWatch& s = watch;
    if (!s.pointer_writing && !s.pointer_damage.empty()) FoldPointerDamage(s);
    s.hide_pending = false;
}

uint8_t* WindowPointer(uint8_t window) {
    VideoMemoryState& s = State();
    if (window > 1 || !s.window_present[window]) return s.scratch.get();
    return s.vram.bytes + s.window_offset[window];
}

uint8_t* Vram() { return State().vram.bytes; }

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

void ClearVram() {
    State().vram.Clear();
    watch = DamageWatch{};
    watch.damage = {0, uint32_t(kVramBytes)};
}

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
