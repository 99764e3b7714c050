// The display unit: adapter detection, mode setting, the window set-up of the
// mode and bank switching. The raster operations are in Raster.cpp.
//
// VBE calls used here (all through int 10h, 004Fh = success):
//   4F00h  controller information: signature at 0, version at 4, far
//          pointer at 0Eh to the mode list (16-bit numbers ended by FFFFh)
//   4F01h  mode information: ModeAttributes 0, WinAAttributes 2,
//          WinBAttributes 3, WinGranularity 4, WinASegment 8, WinBSegment 0Ah,
//          WinFuncPtr 0Ch, XResolution 12h, YResolution 14h, BitsPerPixel 19h
//   4F02h  set mode (bit 11 with a CRTC block when a refresh rate is set)
//   4F05h  window control: set (0) and get (1)
// BIOS functions 0Fh and 00h read and set the text mode found at start-up.
#include "display/Display.h"

#include <cstring>
#include <string_view>

#include "common/FatalError.h"
#include "display/Refresh.h"
#include "display/Text.h"
#include "platform/Dos.h"
#include "platform/Heap.h"
#include "platform/RealMemory.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace display {
namespace {

DisplayState state;

// The mode information buffer of the mode set in progress, so that CheckMode
// uses the buffer obtained for it; null outside SetGraphicsMode.
uint8_t* mode_info_buffer = nullptr;

constexpr uint16_t kControllerInfoBytes = 512;
constexpr uint16_t kModeInfoBytes = 256;
constexpr uint16_t kCrtcBytes = 59;

uint16_t Word(const uint8_t* bytes, size_t at) {
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}
uint32_t DoubleWord(const uint8_t* bytes, size_t at) {
    return uint32_t(Word(bytes, at)) | (uint32_t(Word(bytes, at + 2)) << 16);
}

// A temporary buffer from the heap, tested against the largest free block
// first so that a small heap ends in the fatal screen, not a run-time error.
uint8_t* TakeBuffer(size_t bytes) {
    if (platform::HeapMaxAvail() < bytes) return nullptr;
    return static_cast<uint8_t*>(platform::HeapAlloc(bytes));
}

void SetGeometry(uint16_t mode) {
    struct Geometry {
        uint16_t mode, max_x, max_y;
    };
    static constexpr Geometry kGeometries[] = {
        {0x000, 79, 24},   {0x100, 639, 399},  {0x101, 639, 479},
        {0x103, 799, 599}, {0x105, 1023, 767}, {0x11C, 639, 349},
    };
    for (const Geometry& g : kGeometries) {
        if (g.mode == mode) {
            state.ScreenMaxX = g.max_x;
            state.ScreenMaxY = g.max_y;
            return;
        }
    }
}

// The windows may have moved with the mode set; the pointers must show what
// the adapter shows before anything reads through them.
void FetchWindowPointers() {
    state.read_pointer = platform::WindowPointer(uint8_t(state.ReadWindow));
    state.write_pointer = platform::WindowPointer(uint8_t(state.WriteWindow));
}

// The mode list of the controller information, walked from its first entry
// for the first mode that passes CheckMode. Returns false when none does.
bool FindListedMode(const uint8_t* controller_info, uint16_t* mode) {
    const uint8_t* list = platform::RealPointer(DoubleWord(controller_info, 0x0E));
    if (list == nullptr) return false;
    for (uint16_t i = 0; i < 32767; ++i) {
        const uint16_t entry = Word(list, size_t(i) * 2);
        if (entry == 0xFFFF) return false;
        if (CheckMode(entry)) {
            *mode = entry;
            return true;
        }
    }
    return false;
}

// What the refresh-rate control decides for one mode set. Without it the
// adapter's default timing is used.
struct RefreshPlan {
    uint8_t* crtc = nullptr;  // the 59-byte CRTC block
    bool rate_in_force = false;
};

// 4F02h with the CRTC block when a rate is in force; a refused rate is
// dropped and the mode set again with the default timing.
bool StartMode(uint16_t mode, RefreshPlan& plan) {
    if (plan.rate_in_force) {
        if (platform::VbeSetMode(uint16_t(mode | 0x0800), plan.crtc) == platform::kVbeOk) {
            return true;
        }
        plan.rate_in_force = false;
    }
    return platform::VbeSetMode(mode, nullptr) == platform::kVbeOk;
}

}  // namespace

DisplayState& Display() { return state; }

void DisplayInit() {
    state = DisplayState{};
    mode_info_buffer = nullptr;
    // 1. The adapter must speak VBE.
    DetectVbe();
    // 2. The mode to return to at the end.
    state.SavedVideoMode = platform::BiosGetVideoMode();
    // 3. Text geometry and the visible page.
    state.ScreenMaxX = 79;
    state.ScreenMaxY = 24;
    state.PageOffset = 0;
    state.SecondPageSelected = 0;
    ResetClip();
    ResetTextState();  // no font selected, text scale 1 x 1, advance 8
}

void DetectVbe() {
    uint8_t* buffer = TakeBuffer(kControllerInfoBytes);
    if (buffer == nullptr) GraphicsError(1);
    const uint16_t status = platform::VbeControllerInfo(buffer);
    const bool signed_vesa =
        std::memcmp(buffer, "VESA", 4) == 0 || std::memcmp(buffer, "VBE2", 4) == 0;
    if (status != platform::kVbeOk || !signed_vesa) GraphicsError(0);
    state.VbeVersion = Word(buffer, 4);
    platform::HeapFree(buffer, kControllerInfoBytes);
}

void SetGraphicsMode(uint16_t mode) {
    // 1. Back to the text mode found at start-up.
    if (mode == 0) {
        platform::BiosSetVideoMode(state.SavedVideoMode);
        state.ScreenMaxX = 79;
        state.ScreenMaxY = 24;
        return;
    }
    // 2. The geometry CheckMode compares the adapter's resolution with.
    SetGeometry(mode);
    // 3. The refresh-rate setting ("frekvence" in "[VESA]") is described.
    RefreshPlan plan;
    PrepareRefreshSetting();

    // 4. Temporary buffers.
    uint8_t* controller_info = TakeBuffer(kControllerInfoBytes);
    uint8_t* mode_info = controller_info ? TakeBuffer(kModeInfoBytes) : nullptr;
    plan.crtc = mode_info ? TakeBuffer(kCrtcBytes) : nullptr;
    if (plan.crtc == nullptr) GraphicsError(1);
    mode_info_buffer = mode_info;

    // 5. The controller information holds the mode list.
    if (platform::VbeControllerInfo(controller_info) != platform::kVbeOk) GraphicsError(0);

    // 6. The requested mode, else the first usable one of the list.
    if (!CheckMode(mode) && !FindListedMode(controller_info, &mode)) GraphicsError(2);

    // 7. The refresh-rate decision fills plan.crtc and sets rate_in_force.
    plan.rate_in_force = DecideRefreshRate(mode, plan.crtc);

    // 8. Set the mode.
    if (!StartMode(mode, plan)) GraphicsError(3);

    // 9. Buffers back, whole-screen clip, no bank chosen yet.
    mode_info_buffer = nullptr;
    platform::HeapFree(plan.crtc, kCrtcBytes);
    platform::HeapFree(mode_info, kModeInfoBytes);
    platform::HeapFree(controller_info, kControllerInfoBytes);
    ResetClip();
    state.CurrentBank = kNoBank;
    FetchWindowPointers();
    // The rate finally in force (0 when the timing was refused) goes back
    // into the configuration file.
    WriteRefreshSetting(plan.rate_in_force);
}

bool CheckMode(uint16_t mode) {
    uint8_t local[kModeInfoBytes];
    uint8_t* info = mode_info_buffer ? mode_info_buffer : local;
    std::memset(info, 0, kModeInfoBytes);
    if (platform::VbeModeInfo(mode, info) != platform::kVbeOk) return false;

    const uint16_t attributes = Word(info, 0);
    const uint8_t win_a = info[2];
    const uint8_t win_b = info[3];
    const uint16_t granularity_kb = Word(info, 4);
    const uint32_t function = DoubleWord(info, 0x0C);

    // The window set-up is taken from the last mode asked about, usable or
    // not, so the mode that is finally set leaves its own set-up behind.
    // A granularity above 64 KB would give step 0 and pin every bank to
    // position 0; such an adapter is treated as granularity 64.
    state.WindowStep = granularity_kb == 0 ? 1 : uint16_t(64 / granularity_kb);
    if (state.WindowStep == 0) state.WindowStep = 1;
    state.WindowFunction = nullptr;
    if (function != 0) state.WindowFunction = platform::ResolveWindowRoutine(function);
    if (state.WindowFunction == nullptr) state.WindowFunction = WindowCallStub;

    if ((win_a & 0x05) == 0x05) {
        state.WriteWindow = 0;
        state.WriteSegment = Word(info, 8);
    } else if ((win_b & 0x05) == 0x05) {
        state.WriteWindow = 1;
        state.WriteSegment = Word(info, 0x0A);
    } else {
        state.WriteWindow = 0;
        state.WriteSegment = 0xA000;
    }
    if ((win_a & 0x03) == 0x03) {
        state.ReadWindow = 0;
        state.ReadSegment = Word(info, 8);
    } else if ((win_b & 0x03) == 0x03) {
        state.ReadWindow = 1;
        state.ReadSegment = Word(info, 0x0A);
    } else {
        state.ReadWindow = 0;
        state.ReadSegment = 0xA000;
    }

    // Supported, colour, graphics, and windowed access available.
    if ((attributes & 0x19) != 0x19 || (attributes & 0x40) != 0) return false;
    if (((win_a | win_b) & 0x01) == 0) return false;
    if ((attributes & 0x02) != 0) {
        const uint16_t x_resolution = Word(info, 0x12);
        const uint16_t y_resolution = Word(info, 0x14);
        const uint8_t bits_per_pixel = info[0x19];
        if (x_resolution != state.ScreenMaxX + 1 || y_resolution != state.ScreenMaxY + 1 ||
            bits_per_pixel != 8) {
            return false;
        }
    }
    return true;
}

void GraphicsError(uint8_t code) {
    static constexpr std::string_view kTexts[] = {
        "Vase graficka karta nema VESA rozhrani, ktere je pro spusteni tohoto programu "
        "potreba. / Your graphic card doesn't support VESA interface needed by this program.",
        "Neni dost zakladni pameti na pomocny buffer. / Not enough memory for a temporary "
        "buffer.",
        "Vase graficka karta nepodporuje pozadovany rezim. / Your graphic card doesn't "
        "support the desired graphic mode.",
        "Nepodarilo se spustit pozadovany graficky rezim. / The desired graphic mode "
        "couldn't be started.",
    };
    common::FatalError(kTexts[code < 4 ? code : 3], common::kFatalExit);
    // FatalError in its exit mode does not return; this keeps the promise
    // of the declaration should it ever do so.
    platform::DosTerminate(0);
}

void SetWriteBank(uint16_t bank) {
    state.CurrentBank = bank;
    state.WindowFunction(0, uint8_t(state.WriteWindow), uint16_t(bank * state.WindowStep));
    FetchWindowPointers();
}

void SetReadBank(uint16_t bank) {
    state.WindowFunction(0, uint8_t(state.ReadWindow), uint16_t(bank * state.WindowStep));
    FetchWindowPointers();
}

uint16_t GetWriteBank() { return state.CurrentBank; }

uint16_t GetReadBank() {
    uint16_t position = 0;
    platform::VbeWindowControl(1, uint8_t(state.ReadWindow), &position);
    return uint16_t(position / state.WindowStep);
}

void WindowCallStub(uint8_t subfunction, uint8_t window, uint16_t position) {
    platform::VbeWindowControl(subfunction, window, &position);
}

void ResetClip() {
    state.ClipX1 = 0;
    state.ClipY1 = 0;
    state.ClipX2 = int16_t(state.ScreenMaxX);
    state.ClipY2 = int16_t(state.ScreenMaxY);
}

void ToggleDrawPage() {
    state.PageOffset = uint16_t(state.PageOffset ^ (state.ScreenMaxY + 1));
    state.SecondPageSelected = uint8_t(~state.SecondPageSelected);
}

}  // namespace display
