// Video BIOS (int 10h) and the VESA BIOS Extension, as the published VBE 3.0
// documents describe them. The program relies on:
//   00h/0Fh  set / get BIOS video mode (mode 3 = 80 x 25 text)
//   4F00h    controller information: "VESA", version at 4, far pointer at 0Eh
//            to the mode list (16-bit numbers ended by FFFFh)
//   4F01h    mode information (attributes, windows, granularity, segments,
//            WinFuncPtr at 0Ch, resolution, bits per pixel, MaxPixelClock 3Eh)
//   4F02h    set mode; bit 11 with a 59-byte CRTC block sets the timing
//   4F05h    window control, set and get (also reachable through the mode's
//            window routine, WinFuncPtr)
//   4F0Bh    closest pixel clock
//   4F15h    DDC: read EDID block 0
// Every VBE call returns its status word; 004Fh is success, 014Fh a failed
// call. Without VESA support (the novesa profile) AX comes back unchanged
// (4F0xh), as from a BIOS that does not know the function.
//
// Adapter profiles make every path of the program reachable; see
// AdapterProfile below and the built-in ones in AdapterProfiles.h.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

inline constexpr uint16_t kVbeOk = 0x004F;

// What one mode of an adapter reports through 4F01h and how it behaves.
struct VbeModeProfile {
    uint16_t number = 0;
    uint16_t width = 0, height = 0;
    uint8_t bits_per_pixel = 8;
    uint16_t attributes = 0x001B;     // supported, extended info, colour, graphics; no LFB
    uint8_t win_a_attributes = 0x07;  // exists, readable, writable
    uint8_t win_b_attributes = 0x00;
    uint16_t granularity_kb = 64;
    uint16_t win_a_segment = 0xA000;
    uint16_t win_b_segment = 0x0000;
    bool window_routine = true;    // WinFuncPtr not null
    uint32_t max_pixel_clock = 0;  // Hz; 0 = not reported
    bool fails_mode_info = false;  // 4F01h fails for this mode
};

struct AdapterProfile {
    const char* name = "vbe3";
    bool vesa = true;  // false: 4F00h fails
    char signature[5] = "VESA";
    uint16_t version = 0x0300;
    std::vector<VbeModeProfile> modes;  // listed in this order by 4F00h
    bool ddc = true;                    // 4F15h answers
    std::vector<uint8_t> edid;          // 128 bytes of the virtual monitor
    bool crtc = true;                   // 4F02h accepts a CRTC block (VBE 3.0)
    bool pixel_clock = true;            // 4F0Bh answers
};

// Installs a profile (also one built in a test) and resets the adapter:
// text mode 3, default DAC, VRAM and text screen cleared, counters zero. The
// mode list and OEM strings are written into conventional memory, so call it
// after RealMemoryReset (MachineReset does both in order).
void SelectAdapter(const AdapterProfile& profile);
const AdapterProfile& CurrentAdapter();

// BIOS functions 0Fh and 00h. Modes 2, 3 and 7 are the 80 x 25 text screen
// (bit 7 keeps its contents); other modes are not supported and change
// nothing. Setting a mode reloads the default DAC. After a VBE mode set, 0Fh
// still reports the last BIOS mode.
uint8_t BiosGetVideoMode();
void BiosSetVideoMode(uint8_t mode);

// 4F00h: fills the 512-byte buffer. The mode list far pointer at 0Eh points
// into conventional memory (RealPointer resolves it).
uint16_t VbeControllerInfo(uint8_t* buffer512);
// 4F01h: fills the 256-byte buffer for the mode.
uint16_t VbeModeInfo(uint16_t mode, uint8_t* buffer256);
// 4F02h: mode number with flags (bit 11 = use the CRTC block, bit 14 linear
// frame buffer is refused, bit 15 = keep memory). crtc may be null.
uint16_t VbeSetMode(uint16_t mode, const uint8_t* crtc59);
// 4F05h through int 10h. subfunction 0 = set (position in granularity
// units), 1 = get (position returned through *position).
uint16_t VbeWindowControl(uint8_t subfunction, uint8_t window, uint16_t* position);
// 4F0Bh subfunction 0: the closest pixel clock to the wanted one, rounded
// to 10 kHz within 10 MHz .. the mode's MaxPixelClock.
uint16_t VbeClosestPixelClock(uint32_t wanted_hz, uint16_t mode, uint32_t* closest_hz);
// 4F15h subfunction 1: EDID block into the 128-byte buffer (controller 0,
// block 0 only).
uint16_t VbeReadEdid(uint16_t controller, uint16_t block, uint8_t* buffer128);

// The mode's window routine (what WinFuncPtr points at), called with the
// register values of a 4F05h request: BH = subfunction, BL = window,
// DX = position. Resolved from the far pointer of the mode information;
// null for a null pointer.
using WindowRoutine = void (*)(uint8_t subfunction, uint8_t window, uint16_t position);
WindowRoutine ResolveWindowRoutine(uint32_t far_pointer);

// What the adapter is showing, for the host.
struct VideoOutput {
    bool text = true;                  // 80 x 25 text mode
    uint16_t width = 80, height = 25;  // pixels in graphics, cells in text
    uint16_t mode = 3;                 // BIOS or VBE mode number
    uint32_t refresh_millihz = 60000;  // from a CRTC block, else 60 Hz
    // The text screen's generation when the mode was set: console output
    // in a graphics mode shows as a newer generation (hosts show it).
    uint64_t text_generation_at_mode_set = 0;
};
VideoOutput CurrentOutput();

// Counters for tests and benchmarks.
struct VideoCounters {
    uint64_t window_routine_calls = 0;  // bank switches through WinFuncPtr
    uint64_t window_bios_calls = 0;     // 4F05h through int 10h
    uint64_t mode_sets = 0;             // BIOS and VBE mode sets
};
VideoCounters& Counters();

}  // namespace platform
