// The video BIOS (int 10h) and the VESA BIOS Extension of the adapter.
//
//   AH=00h      set video mode AL (bit 7: keep the screen)
//   AH=0Fh      get video mode
//   AX=4F00h    controller information block (512 bytes with "VBE2" asked)
//                 00h signature, 04h version, 06h OEM string, 0Ah
//                 capabilities, 0Eh mode list, 12h memory in 64 KB units,
//                 14h..21h OEM revision and names (VBE 2.0 and later)
//   AX=4F01h    mode information block (256 bytes)
//   AX=4F02h    set mode: bits 0-8 number, 11 CRTC block, 14 linear frame
//               buffer (refused: the adapter is banked only), 15 keep memory
//   AX=4F05h    window control, BH 0 = set, 1 = get, BL window, DX position
//   AX=4F0Bh    closest pixel clock (VBE 3.0)
//   AX=4F15h    DDC, BL 1 = read EDID
// Conventional memory at C000h (the video BIOS ROM) holds the OEM strings,
// the mode list and the entry of the window routine.
#include "platform/VideoBios.h"

#include <algorithm>
#include <cstring>

#include "platform/AdapterProfiles.h"
#include "platform/Dac.h"
#include "platform/RealMemory.h"
#include "platform/VideoMemory.h"

namespace platform {
namespace {

constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kRomSegment = 0xC000;
constexpr uint32_t kOemString = FarPointer(kRomSegment, 0x0040);
constexpr uint32_t kVendorName = FarPointer(kRomSegment, 0x0060);
constexpr uint32_t kProductName = FarPointer(kRomSegment, 0x0070);
constexpr uint32_t kProductRevision = FarPointer(kRomSegment, 0x0080);
constexpr uint32_t kModeList = FarPointer(kRomSegment, 0x0100);
constexpr size_t kModeListSlots = (0x0800 - 0x0100) / 2 - 1;  // room for FFFFh
constexpr uint32_t kWindowRoutine = FarPointer(kRomSegment, 0x0800);
constexpr uint32_t kMinPixelClockHz = 10'000'000;

AdapterProfile DefaultAdapter() {
    AdapterProfile p;
    AdapterByName("vbe3", &p);
    return p;
}

struct VideoBiosState {
    AdapterProfile adapter = DefaultAdapter();
    uint8_t bios_mode = 3;
    int vbe_mode = -1;  // index into adapter.modes; -1 in a BIOS mode
    uint16_t window_position[2] = {0, 0};
    VideoOutput output;
    VideoCounters counters;
};
VideoBiosState bios;

void Put16(uint8_t* b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(uint8_t* b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v));
    Put16(b, at + 2, uint16_t(v >> 16));
}
uint16_t Get16(const uint8_t* b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(const uint8_t* b, size_t at) {
    return Get16(b, at) | (uint32_t(Get16(b, at + 2)) << 16);
}

void PutRomString(uint32_t far_pointer, const char* text) {
    std::strcpy(reinterpret_cast<char*>(RealPointer(far_pointer)), text);
}

// The mode the adapter lists under this number and answers 4F01h for.
const VbeModeProfile* FindMode(uint16_t number, int* index = nullptr) {
    const std::vector<VbeModeProfile>& modes = bios.adapter.modes;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].number == number && !modes[i].fails_mode_info) {
            if (index != nullptr) *index = int(i);
            return &modes[i];
        }
    }
    return nullptr;
}

const VbeModeProfile* CurrentMode() {
    return bios.vbe_mode < 0 ? nullptr : &bios.adapter.modes[size_t(bios.vbe_mode)];
}

bool WindowExists(const VbeModeProfile& mode, uint8_t window) {
    const uint8_t attributes = window == 0 ? mode.win_a_attributes : mode.win_b_attributes;
    return window <= 1 && (attributes & 0x01) != 0;
}

// Moves a window to a position in granularity units; false when the mode
// has no such window or the position lies outside VRAM.
bool MoveWindow(uint8_t window, uint16_t position) {
    const VbeModeProfile* mode = CurrentMode();
    if (mode == nullptr || !WindowExists(*mode, window)) return false;
    const uint32_t granularity = std::max<uint32_t>(mode->granularity_kb, 1) * 1024u;
    const uint64_t offset = uint64_t(position) * granularity;
    if (offset >= kVramBytes) return false;
    bios.window_position[window] = position;
    SetWindowOffset(window, uint32_t(offset));
    return true;
}

// What WinFuncPtr points at: the 4F05h set request without the int 10h
// dispatch. A get request has no way to answer here and does nothing, as
// the VBE documents leave it; bad requests are ignored.
void WindowRoutineEntry(uint8_t subfunction, uint8_t window, uint16_t position) {
    ++bios.counters.window_routine_calls;
    if (subfunction == 0) MoveWindow(window, position);
}

void EnterTextMode(bool keep_screen, uint8_t mode) {
    bios.bios_mode = mode;
    bios.vbe_mode = -1;
    bios.output = VideoOutput{};
    bios.output.mode = mode;
    DacLoadDefault();
    if (keep_screen) {
        TouchTextScreen();
    } else {
        ClearTextScreen();
    }
    ++bios.counters.mode_sets;
}

// Checks a CRTC block against the mode and returns the refresh rate it gives
// in millihertz, or 0 when the timing cannot be shown.
uint32_t CrtcRefresh(const VbeModeProfile& mode, const uint8_t* crtc) {
    const uint32_t h_total = Get16(crtc, 0x00), h_sync_start = Get16(crtc, 0x02),
                   h_sync_end = Get16(crtc, 0x04);
    const uint32_t v_total = Get16(crtc, 0x06), v_sync_start = Get16(crtc, 0x08),
                   v_sync_end = Get16(crtc, 0x0A);
    const uint8_t flags = crtc[0x0C];
    const uint32_t clock = Get32(crtc, 0x0D);
    const uint32_t lines = (flags & 0x01) ? mode.height * 2u : mode.height;
    const bool horizontal_ok =
        h_sync_start >= mode.width && h_sync_end > h_sync_start && h_total >= h_sync_end;
    const bool vertical_ok =
        v_sync_start >= lines && v_sync_end > v_sync_start && v_total >= v_sync_end;
    const bool clock_ok =
        clock != 0 && (mode.max_pixel_clock == 0 || clock <= mode.max_pixel_clock);
    if (!horizontal_ok || !vertical_ok || !clock_ok) return 0;
    return uint32_t(uint64_t(clock) * 1000 / (uint64_t(h_total) * v_total));
}

}  // namespace

const AdapterProfile& CurrentAdapter() { return bios.adapter; }

void SelectAdapter(const AdapterProfile& profile) {
    bios.adapter = profile;
    PutRomString(kOemString, "Zuvrol VBE");
    PutRomString(kVendorName, "Zuvrol");
    PutRomString(kProductName, "Emulated VGA");
    PutRomString(kProductRevision, "1.0");
    uint8_t* list = RealPointer(kModeList);
    const size_t count = std::min(profile.modes.size(), kModeListSlots);
    for (size_t i = 0; i < count; ++i) Put16(list, i * 2, profile.modes[i].number);
    Put16(list, count * 2, 0xFFFF);
    *RealPointer(kWindowRoutine) = 0x53;  // push bx, as a real routine starts
    VideoMemoryReset();
    bios.window_position[0] = bios.window_position[1] = 0;
    EnterTextMode(false, 3);
    bios.counters = VideoCounters{};  // the power-on mode set is not counted
}

uint8_t BiosGetVideoMode() { return bios.bios_mode; }

void BiosSetVideoMode(uint8_t mode) {
    const uint8_t number = mode & 0x7F;
    if (number != 2 && number != 3 && number != 7) return;
    EnterTextMode((mode & 0x80) != 0, number);
}

uint16_t VbeControllerInfo(uint8_t* buffer512) {
    const AdapterProfile& a = bios.adapter;
    if (!a.vesa) return 0x4F00;
    const bool vbe2_asked = std::memcmp(buffer512, "VBE2", 4) == 0;
    std::memset(buffer512, 0, 256);
    std::memcpy(buffer512, a.signature, 4);
    Put16(buffer512, 0x04, a.version);
    Put32(buffer512, 0x06, kOemString);
    Put32(buffer512, 0x0A, 0);  // 6-bit DAC, VGA compatible
    Put32(buffer512, 0x0E, kModeList);
    Put16(buffer512, 0x12, uint16_t(kVramBytes >> 16));
    if (vbe2_asked && a.version >= 0x0200) {
        std::memset(buffer512 + 256, 0, 256);
        Put16(buffer512, 0x14, 0x0100);
        Put32(buffer512, 0x16, kVendorName);
        Put32(buffer512, 0x1A, kProductName);
        Put32(buffer512, 0x1E, kProductRevision);
    }
    return kVbeOk;
}

uint16_t VbeModeInfo(uint16_t mode, uint8_t* buffer256) {
    const AdapterProfile& a = bios.adapter;
    if (!a.vesa) return 0x4F01;
    const VbeModeProfile* m = FindMode(mode & 0x01FF);
    if (m == nullptr) return kVbeFailed;
    std::memset(buffer256, 0, 256);
    const uint16_t bytes_per_line = uint16_t(uint32_t(m->width) * m->bits_per_pixel / 8);
    const uint32_t page_bytes = std::max<uint32_t>(uint32_t(bytes_per_line) * m->height, 1);
    const uint8_t pages = uint8_t(std::clamp<uint32_t>(kVramBytes / page_bytes, 1, 256) - 1);
    Put16(buffer256, 0x00, m->attributes);
    buffer256[0x02] = m->win_a_attributes;
    buffer256[0x03] = m->win_b_attributes;
    Put16(buffer256, 0x04, m->granularity_kb);
    Put16(buffer256, 0x06, 64);  // window size in KB
    Put16(buffer256, 0x08, m->win_a_segment);
    Put16(buffer256, 0x0A, m->win_b_segment);
    Put32(buffer256, 0x0C, m->window_routine ? kWindowRoutine : 0);
    Put16(buffer256, 0x10, bytes_per_line);
    Put16(buffer256, 0x12, m->width);
    Put16(buffer256, 0x14, m->height);
    buffer256[0x16] = 8;  // character cell
    buffer256[0x17] = 16;
    buffer256[0x18] = 1;  // planes
    buffer256[0x19] = m->bits_per_pixel;
    buffer256[0x1A] = 1;                               // banks
    buffer256[0x1B] = m->bits_per_pixel == 8 ? 4 : 6;  // packed pixel, else direct colour
    buffer256[0x1D] = pages;
    buffer256[0x1E] = 1;
    if (a.version >= 0x0300) {
        Put16(buffer256, 0x32, bytes_per_line);
        buffer256[0x34] = pages;
        buffer256[0x35] = pages;
        Put32(buffer256, 0x3E, m->max_pixel_clock);
    }
    return kVbeOk;
}

uint16_t VbeSetMode(uint16_t mode, const uint8_t* crtc59) {
    const AdapterProfile& a = bios.adapter;
    if (!a.vesa) return 0x4F02;
    const uint16_t number = mode & 0x01FF;
    const bool use_crtc = (mode & 0x0800) != 0;
    const bool keep_memory = (mode & 0x8000) != 0;
    if ((mode & 0x4000) != 0) return kVbeFailed;
    if (number < 0x100) {
        // VBE also sets the standard VGA modes; only the text screen exists.
        if (use_crtc || (number != 2 && number != 3 && number != 7)) return kVbeFailed;
        EnterTextMode(keep_memory, uint8_t(number));
        return kVbeOk;
    }
    int index = -1;
    const VbeModeProfile* m = FindMode(number, &index);
    if (m == nullptr) return kVbeFailed;
    uint32_t refresh_millihz = 60000;
    if (use_crtc) {
        if (!a.crtc || a.version < 0x0300 || crtc59 == nullptr) return kVbeFailed;
        refresh_millihz = CrtcRefresh(*m, crtc59);
        if (refresh_millihz == 0) return kVbeFailed;
    }
    bios.vbe_mode = index;
    bios.output.text = false;
    bios.output.width = m->width;
    bios.output.height = m->height;
    bios.output.mode = number;
    bios.output.refresh_millihz = refresh_millihz;
    if (!keep_memory) ClearVram();
    DacLoadDefault();
    bios.output.text_generation_at_mode_set = TextScreenGeneration();
    for (uint8_t w = 0; w < 2; ++w) {
        SetWindowPresent(w, WindowExists(*m, w));
        bios.window_position[w] = 0;
        SetWindowOffset(w, 0);
    }
    ++bios.counters.mode_sets;
    return kVbeOk;
}

uint16_t VbeWindowControl(uint8_t subfunction, uint8_t window, uint16_t* position) {
    if (!bios.adapter.vesa) return 0x4F05;
    ++bios.counters.window_bios_calls;
    const VbeModeProfile* m = CurrentMode();
    if (m == nullptr || position == nullptr || !WindowExists(*m, window)) return kVbeFailed;
    if (subfunction == 0) return MoveWindow(window, *position) ? kVbeOk : kVbeFailed;
    if (subfunction == 1) {
        *position = bios.window_position[window];
        return kVbeOk;
    }
    return kVbeFailed;
}

uint16_t VbeClosestPixelClock(uint32_t wanted_hz, uint16_t mode, uint32_t* closest_hz) {
    const AdapterProfile& a = bios.adapter;
    if (!a.vesa) return 0x4F0B;
    const VbeModeProfile* m = FindMode(mode & 0x01FF);
    if (!a.pixel_clock || a.version < 0x0300 || m == nullptr || closest_hz == nullptr) {
        return kVbeFailed;
    }
    uint64_t clock = (uint64_t(wanted_hz) + 5000) / 10000 * 10000;
    if (m->max_pixel_clock != 0)
        clock = std::min<uint64_t>(clock, m->max_pixel_clock / 10000 * 10000);
    *closest_hz = uint32_t(std::max<uint64_t>(clock, kMinPixelClockHz));
    return kVbeOk;
}

uint16_t VbeReadEdid(uint16_t controller, uint16_t block, uint8_t* buffer128) {
    const AdapterProfile& a = bios.adapter;
    if (!a.vesa) return 0x4F15;
    if (!a.ddc || a.edid.size() < 128 || controller != 0 || block != 0 || buffer128 == nullptr) {
        return kVbeFailed;
    }
    std::memcpy(buffer128, a.edid.data(), 128);
    return kVbeOk;
}

WindowRoutine ResolveWindowRoutine(uint32_t far_pointer) {
    return far_pointer == kWindowRoutine ? &WindowRoutineEntry : nullptr;
}

VideoOutput CurrentOutput() { return bios.output; }

VideoCounters& Counters() { return bios.counters; }

}  // namespace platform
