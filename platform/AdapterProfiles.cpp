// The built-in adapter profiles and the EDID block of their virtual monitor.
//
// vbe3 is a VBE 3.0 adapter with the four VESA 256-colour modes, one 64 KB
// read/write window at A000h with a window routine, a maximum pixel clock,
// CRTC timing, 4F0Bh and DDC. The other profiles change one thing each, so
// every path of the program can be reached:
//   vbe2       VBE 2.0: no CRTC block, no 4F0Bh, no DDC, no MaxPixelClock
//   noddc      vbe3 whose DDC call fails
//   novesa     4F00h fails
//   no101h     101h is listed but 4F01h fails for it; a later listed mode
//              180h reports 640 x 480 x 8
//   gran4k     4 KB window granularity
//   splitwin   window A read-only, window B write-only, both at A000h
//   nowinfunc  WinFuncPtr is null
#include "platform/AdapterProfiles.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

constexpr uint32_t kMaxPixelClockHz = 135'000'000;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// An 18-byte detailed timing descriptor from the usual VESA DMT figures.
void PutDetailedTiming(std::vector<uint8_t>& e, size_t at, uint32_t clock_hz, uint16_t h_active,
                       uint16_t h_blank, uint16_t h_sync_offset, uint16_t h_sync_width,
                       uint16_t v_active, uint16_t v_blank, uint16_t v_sync_offset,
                       uint16_t v_sync_width, uint16_t width_mm, uint16_t height_mm) {
    Put16(e, at, uint16_t(clock_hz / 10000));
    e[at + 2] = uint8_t(h_active);
    e[at + 3] = uint8_t(h_blank);
    e[at + 4] = uint8_t(((h_active >> 8) << 4) | (h_blank >> 8));
    e[at + 5] = uint8_t(v_active);
    e[at + 6] = uint8_t(v_blank);
    e[at + 7] = uint8_t(((v_active >> 8) << 4) | (v_blank >> 8));
    e[at + 8] = uint8_t(h_sync_offset);
    e[at + 9] = uint8_t(h_sync_width);
    e[at + 10] = uint8_t(((v_sync_offset & 15) << 4) | (v_sync_width & 15));
    e[at + 11] = uint8_t(((h_sync_offset >> 8) << 6) | ((h_sync_width >> 8) << 4) |
                         ((v_sync_offset >> 4) << 2) | (v_sync_width >> 4));
    e[at + 12] = uint8_t(width_mm);
    e[at + 13] = uint8_t(height_mm);
    e[at + 14] = uint8_t(((width_mm >> 8) << 4) | (height_mm >> 8));
    e[at + 15] = 0;
    e[at + 16] = 0;
    e[at + 17] = 0x18;  // not interlaced, separate syncs, both negative
}

void PutTextDescriptor(std::vector<uint8_t>& e, size_t at, uint8_t tag, std::string_view text) {
    e[at + 3] = tag;
    size_t i = 0;
    for (; i < text.size() && i < 13; ++i) e[at + 5 + i] = uint8_t(text[i]);
    if (i < 13) e[at + 5 + i++] = 0x0A;
    for (; i < 13; ++i) e[at + 5 + i] = 0x20;
}

}  // namespace

// EDID 1.3 of a 15-inch VGA monitor: 640 x 480 at 60, 72 and 75 Hz, 800 x 600
// at 60, 72 and 75 Hz, 1024 x 768 at 60, 70 and 75 Hz in the established
// timings, no standard timings, 640 x 480 at 60 Hz as the preferred timing,
// and a range limits descriptor of 50-75 Hz vertical, 30-62 kHz horizontal.
std::vector<uint8_t> VirtualMonitorEdid() {
    std::vector<uint8_t> e(128, 0);
    constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(e.data(), kHeader, 8);
    // Manufacturer "ZUV" in three 5-bit letters, big-endian.
    const uint16_t maker = uint16_t((('Z' - '@') << 10) | (('U' - '@') << 5) | ('V' - '@'));
    e[0x08] = uint8_t(maker >> 8);
    e[0x09] = uint8_t(maker);
    Put16(e, 0x0A, 0x0480);  // product code
    Put16(e, 0x0C, 0x0001);  // serial number
    e[0x10] = 1;             // week
    e[0x11] = 2024 - 1990;   // year
    e[0x12] = 1;             // EDID version 1.3
    e[0x13] = 3;
    e[0x14] = 0x0E;  // analogue, separate / composite / sync-on-green syncs
    e[0x15] = 28;    // 28 x 21 cm
    e[0x16] = 21;
    e[0x17] = 120;   // gamma 2.2
    e[0x18] = 0x0A;  // RGB colour, preferred timing in the first descriptor
    constexpr uint8_t kChromaticity[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C,
                                           0x99, 0x26, 0x0F, 0x50, 0x54};
    std::memcpy(e.data() + 0x19, kChromaticity, 10);
    e[0x23] = 0x20 | 0x08 | 0x04 | 0x01;         // 640x480 @60 @72 @75, 800x600 @60
    e[0x24] = 0x80 | 0x40 | 0x08 | 0x04 | 0x02;  // 800x600 @72 @75, 1024x768 @60 @70 @75
    e[0x25] = 0;
    for (size_t at = 0x26; at < 0x36; ++at) e[at] = 0x01;  // standard timings unused
    PutDetailedTiming(e, 0x36, 25'175'000, 640, 160, 16, 96, 480, 45, 10, 2, 280, 210);
    // Range limits: 50-75 Hz, 30-62 kHz, 140 MHz, no secondary timing formula.
    e[0x48 + 3] = 0xFD;
    e[0x48 + 5] = 50;
    e[0x48 + 6] = 75;
    e[0x48 + 7] = 30;
    e[0x48 + 8] = 62;
    e[0x48 + 9] = 14;
    e[0x48 + 10] = 0x00;
    e[0x48 + 11] = 0x0A;
    for (size_t i = 12; i < 18; ++i) e[0x48 + i] = 0x20;
    PutTextDescriptor(e, 0x5A, 0xFC, "Zuvrol VGA");
    e[0x6C + 3] = 0x10;  // dummy descriptor
    e[0x7E] = 0;         // no extension blocks
    uint8_t sum = 0;
    for (size_t i = 0; i < 127; ++i) sum = uint8_t(sum + e[i]);
    e[0x7F] = uint8_t(0x100 - sum);
    return e;
}

bool AdapterByName(const char* name, AdapterProfile* out) {
    const std::string_view n = name != nullptr ? name : "";
    AdapterProfile p;
    auto mode = [](uint16_t number, uint16_t width, uint16_t height) {
        VbeModeProfile m;
        m.number = number;
        m.width = width;
        m.height = height;
        m.max_pixel_clock = kMaxPixelClockHz;
        return m;
    };
    p.modes = {mode(0x100, 640, 400), mode(0x101, 640, 480), mode(0x103, 800, 600),
               mode(0x105, 1024, 768)};
    p.edid = VirtualMonitorEdid();
    if (n == "vbe3") {
        p.name = "vbe3";
    } else if (n == "vbe2") {
        p.name = "vbe2";
        p.version = 0x0200;
        p.ddc = false;
        p.crtc = false;
        p.pixel_clock = false;
        for (VbeModeProfile& m : p.modes) m.max_pixel_clock = 0;
    } else if (n == "noddc") {
        p.name = "noddc";
        p.ddc = false;
    } else if (n == "novesa") {
        p.name = "novesa";
        p.vesa = false;
    } else if (n == "no101h") {
        p.name = "no101h";
        p.modes[1].fails_mode_info = true;
        p.modes.push_back(mode(0x180, 640, 480));
    } else if (n == "gran4k") {
        p.name = "gran4k";
        for (VbeModeProfile& m : p.modes) m.granularity_kb = 4;
    } else if (n == "splitwin") {
        p.name = "splitwin";
        for (VbeModeProfile& m : p.modes) {
            m.win_a_attributes = 0x03;  // exists, readable
            m.win_b_attributes = 0x05;  // exists, writable
            m.win_b_segment = 0xA000;
        }
    } else if (n == "nowinfunc") {
        p.name = "nowinfunc";
        for (VbeModeProfile& m : p.modes) m.window_routine = false;
    } else {
        return false;
    }
    *out = std::move(p);
    return true;
}

}  // namespace platform
