// Refresh-rate control. EDID block 0, the parts used:
//   23h      established timings I: bit 3 = 640 x 480 at 72 Hz, bit 2 = at 75 Hz
//   24h      established timings II: bit 7 = 800 x 600 at 72 Hz, bit 6 = at
//            75 Hz, bit 2 = 1024 x 768 at 70 Hz, bit 1 = at 75 Hz
//   26h      8 standard timings of 2 bytes: width = (b1 + 31) x 8; b2 bits
//            7-6 aspect (1 = 4:3, 2 = 5:4, 3 = 16:9), bits 5-0 rate - 60
//   36h...   4 descriptors of 18 bytes; monitor range limits: bytes 0-2 = 0,
//            byte 3 = FDh, byte 5 lowest and byte 6 highest vertical rate
// CRTC block (VBE 3.0 CRTCInfoBlock): 00h HorizontalTotal, 02h
// HorizontalSyncStart, 04h HorizontalSyncEnd, 06h VerticalTotal, 08h
// VerticalSyncStart, 0Ah VerticalSyncEnd (words), 0Ch Flags, 0Dh PixelClock
// (dword, Hz), 11h RefreshRate (word, 0.01 Hz), 13h 40 reserved bytes.
#include "display/Refresh.h"

#include <cstring>
#include <string_view>

#include "common/FatalError.h"
#include "display/Display.h"
#include "platform/Dos.h"
#include "platform/Heap.h"
#include "platform/VideoBios.h"
#include "storage/ConfigIo.h"

namespace display {
namespace {

RefreshState state;

constexpr size_t kModeInfoBytes = 256;
constexpr uint8_t kSyncNegative = 0x0C, kDoubleScan = 0x01;
// The characters of the answer keys as the console delivers them.
constexpr uint8_t kEnterChar = 13, kEscChar = 27;

void PutWord(uint8_t* block, size_t offset, uint32_t value) {
    block[offset] = uint8_t(value);
    block[offset + 1] = uint8_t(value >> 8);
}

void PutDword(uint8_t* block, size_t offset, uint32_t value) {
    PutWord(block, offset, value & 0xFFFF);
    PutWord(block, offset + 2, value >> 16);
}

// numerator / denominator rounded to the nearest integer, exact halves to
// even (the operands are never negative).
int32_t RoundedQuotient(int32_t numerator, int32_t denominator) {
    const int32_t quotient = numerator / denominator;
    const int32_t twice_remainder = 2 * (numerator % denominator);
    if (twice_remainder > denominator || (twice_remainder == denominator && (quotient & 1))) {
        return quotient + 1;
    }
    return quotient;
}

// The mode's highest pixel clock in Hz; 0 when the adapter reports none.
uint32_t ModeMaxPixelClock(uint16_t mode) {
    uint8_t info[kModeInfoBytes] = {};
    if (platform::VbeModeInfo(mode, info) != platform::kVbeOk) return 0;
    return uint32_t(info[0x3E]) | uint32_t(info[0x3F]) << 8 | uint32_t(info[0x40]) << 16 |
           uint32_t(info[0x41]) << 24;
}

// The best established timing of the mode, by its number only.
uint16_t EstablishedRate(const uint8_t* edid, uint16_t mode) {
    const uint8_t timings_1 = edid[0x23], timings_2 = edid[0x24];
    switch (mode) {
        case 0x101:
            return (timings_1 & 0x04) ? 75 : (timings_1 & 0x08) ? 72 : 0;
        case 0x103:
            return (timings_2 & 0x40) ? 75 : (timings_2 & 0x80) ? 72 : 0;
        case 0x105:
            return (timings_2 & 0x02) ? 75 : (timings_2 & 0x04) ? 70 : 0;
        default:
            return 0;
    }
}

// Whether a standard timing describes the screen size.
bool StandardTimingFits(uint8_t b1, uint8_t b2) {
    const int32_t width = (int32_t(b1) + 31) * 8;
    int32_t height = 0;
    switch (b2 >> 6) {
        case 1:
            height = RoundedQuotient(width * 3, 4);
            break;
        case 2:
            height = RoundedQuotient(width * 4, 5);
            break;
        case 3:
            height = RoundedQuotient(width * 9, 16);
            break;
        default:
            return false;
    }
    const DisplayState& display = Display();
    return width == display.ScreenMaxX + 1 && height == display.ScreenMaxY + 1;
}

uint16_t RateFromEdid(const uint8_t* edid, uint16_t mode, uint16_t wanted) {
    uint16_t best = EstablishedRate(edid, mode);
    if (best < wanted) {
        for (int i = 0; i < 8; ++i) {
            const uint8_t b1 = edid[0x26 + 2 * i], b2 = edid[0x27 + 2 * i];
            if (!StandardTimingFits(b1, b2)) continue;
            const uint16_t rate = uint16_t((b2 & 0x3F) + 60);
            if (rate >= wanted) return rate;
            if (rate > best) best = rate;
        }
    }
    for (size_t offset = 0x36; offset <= 0x6C; offset += 18) {
        const uint8_t* d = edid + offset;
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFD) continue;
        if (d[5] > best) best = d[5];
        if (d[6] < best) best = d[6];
        break;
    }
    return best < 60 ? 0 : best;
}

void ConsoleLine(std::string_view text) {
    for (const char c : text) platform::DosDisplayOutput(uint8_t(c));
    platform::DosDisplayOutput('\r');
    platform::DosDisplayOutput('\n');
}

void ConsoleLineWithRate(std::string_view before, uint16_t rate, std::string_view after) {
    char digits[8];
    size_t n = 0;
    uint16_t value = rate;
    do {
        digits[n++] = char('0' + value % 10);
        value = uint16_t(value / 10);
    } while (value != 0);
    for (const char c : before) platform::DosDisplayOutput(uint8_t(c));
    while (n > 0) platform::DosDisplayOutput(uint8_t(digits[--n]));
    ConsoleLine(after);
}

// Asks on the text screen what to do with a rate the monitor did not
// confirm. Enter takes the default timing, R or r keeps the rate, Esc ends
// the program; every other key is ignored.
void AskAboutRate() {
    const uint16_t rate = state.RefreshRate;
    ConsoleLine("");
    ConsoleLine("Vas monitor bud nema rozhrani DDC nebo nebyla nalezena zadna vhodna");
    ConsoleLine("obnovovaci frekvence, kterou by zvladal.");
    ConsoleLine("Dalsi postup je na vas, stisknete prislusnou klavesu:");
    ConsoleLine("");
    ConsoleLine("Enter - pouzit vychozi frekvenci adapteru (bezpecne, ale je to jen 60 Hz)");
    ConsoleLineWithRate("R - presto zkusit nastavit zadanou frekvenci ", rate, " Hz");
    ConsoleLine("    POZOR, jen pokud jste si jisti, ze to vas monitor snese!!!");
    ConsoleLine("Esc - okamzity konec programu");
    ConsoleLine("");
    ConsoleLine("");
    ConsoleLine("Your monitor doesn't support DDC interface or no suitable refresh");
    ConsoleLine("frequency has been found.");
    ConsoleLine("Now it's up to you, choose and press a key:");
    ConsoleLine("");
    ConsoleLine("Enter - use default frequency (always safe, but it's only 60 Hz)");
    ConsoleLineWithRate("R - try to use the specified frequency of ", rate, " Hz");
    ConsoleLine("    WARNING - only if you are sure your screen can handle it!!!");
    ConsoleLine("Esc - abort the program immediately");
    ConsoleLine("");
    common::ConsoleFlushKeys();
    for (;;) {
        const uint8_t key = common::ConsoleReadChar();
        // An extended key (0, then its scan code) is no answer.
        if (key == 0) {
            common::ConsoleReadChar();
            continue;
        }
        if (key == kEnterChar) {
            state.RefreshRate = 0;
            return;
        }
        if (key == kEscChar) platform::DosTerminate(0);
        if (key == 'R' || key == 'r') return;
    }
}

}  // namespace

RefreshState& Refresh() { return state; }

void RefreshInit() {
    // The description only lives within one mode set and is released at
    // its end, so there is nothing to free here (and after a machine reset
    // its records would belong to a heap that no longer exists).
    state = RefreshState{};
}

uint16_t FindDdcRefresh(uint16_t mode, uint16_t wanted) {
    if (wanted == 0) return 0;
    if (platform::HeapMaxAvail() < kEdidBytes) return 0;
    auto* edid = static_cast<uint8_t*>(platform::HeapAlloc(kEdidBytes));
    if (edid == nullptr) return 0;
    std::memset(edid, 0, kEdidBytes);
    uint16_t rate = 0;
    if (platform::VbeReadEdid(0, 0, edid) == platform::kVbeOk)
        rate = RateFromEdid(edid, mode, wanted);
    platform::HeapFree(edid, kEdidBytes);
    return rate;
}

void ComputeCrtcTiming(uint8_t* block, uint16_t mode) {
    const DisplayState& display = Display();
    const int32_t w = display.ScreenMaxX + 1;
    int32_t h = display.ScreenMaxY + 1;
    const bool double_scan = h < 400;
    if (double_scan) h *= 2;

    const int32_t h_total = RoundedQuotient(w * 127, 100) & ~7;
    const int32_t hsw = RoundedQuotient(h_total - w, 5) & ~7;
    int32_t h_sync_start = w + 16;
    int32_t h_sync_end = h_sync_start + hsw;
    const int32_t v_total = RoundedQuotient(h * 107, 100);
    const int32_t vsw = RoundedQuotient(v_total, 100) + 1;
    int32_t v_sync_start = h + RoundedQuotient(v_total - h, 5) + 1;
    int32_t v_sync_end = v_sync_start + vsw;
    if (h_sync_end + 24 > h_total) {
        h_sync_end = h_total - 24;
        h_sync_start = h_sync_end - hsw;
    }
    if (v_sync_end + 4 > v_total) {
        v_sync_end = v_total - 4;
        v_sync_start = v_sync_end - vsw;
    }
    PutWord(block, 0x00, uint32_t(h_total));
    PutWord(block, 0x02, uint32_t(h_sync_start));
    PutWord(block, 0x04, uint32_t(h_sync_end));
    PutWord(block, 0x06, uint32_t(v_total));
    PutWord(block, 0x08, uint32_t(v_sync_start));
    PutWord(block, 0x0A, uint32_t(v_sync_end));
    block[0x0C] = uint8_t(kSyncNegative | (double_scan ? kDoubleScan : 0));

    // The product is formed in 64 bits: a high rate must not wrap around to
    // a small clock that would pass the adapter's limit. Neither may a rate
    // whose 0.01 Hz count does not fit the block's 16-bit field be set, as
    // the adapter would then be told another rate than the one timed.
    const uint64_t wanted_clock = uint64_t(h_total) * state.RefreshRate * uint64_t(v_total);
    const uint32_t max_clock = ModeMaxPixelClock(mode);
    if (wanted_clock > 0xFFFFFFFFu || (max_clock > 0 && wanted_clock > max_clock) ||
        uint32_t(state.RefreshRate) * 100 > 0xFFFF) {
        state.RefreshRate = 0;
        return;
    }
    uint32_t closest = 0;
    if (platform::VbeClosestPixelClock(uint32_t(wanted_clock), mode, &closest) !=
        platform::kVbeOk) {
        state.RefreshRate = 0;
        return;
    }
    PutDword(block, 0x0D, closest);
    PutWord(block, 0x11, uint32_t(state.RefreshRate) * 100);
}

void PrepareRefreshSetting() {
    storage::ConfigInit(state.config);
    storage::ConfigAddSection("[VESA]", state.config);
    storage::ConfigAddKey("frekvence", &state.RefreshRate, storage::CfgUInt16, state.config);
}

bool DecideRefreshRate(uint16_t mode, uint8_t* crtc_block) {
    // Adapters before VBE 3.0 cannot take a timing; the file is not read.
    if (Display().VbeVersion < 0x0300) {
        state.RefreshRate = 0;
        return false;
    }
    storage::ConfigRead(storage::ConfigUnit().ConfigFileName.view(), state.config);
    if (state.RefreshRate == 0) return false;

    const uint16_t reported = FindDdcRefresh(mode, state.RefreshRate);
    if (reported != 0) {
        state.RefreshRate = reported;
    } else {
        AskAboutRate();
    }
    if (ModeMaxPixelClock(mode) == 0) state.RefreshRate = 0;
    if (state.RefreshRate == 0) return false;

    ComputeCrtcTiming(crtc_block, mode);
    return state.RefreshRate != 0;
}

void WriteRefreshSetting(bool rate_in_force) {
    if (!rate_in_force) state.RefreshRate = 0;
    storage::ConfigWrite(storage::ConfigUnit().ConfigFileName.view(), state.config);
    storage::ConfigFree(state.config);
}

}  // namespace display
