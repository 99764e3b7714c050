// The adapter as the display unit sees it: VBE calls against each built-in
// profile, the windows and their counters, mode sets and the DAC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Dac.h"
#include "platform/Machine.h"
#include "platform/RealMemory.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace platform {
namespace {

// Drives the emulated display adapter through VBE, window and DAC calls, one named profile at a
// time. Each test begins by resetting the machine, because the adapter, video memory, DAC table
// and call counters are global state shared by the calls. Results come back in two ways: as packed
// little-endian blocks, which are decoded byte by byte here (00 03 gives 0x0300), and as side
// effects seen through Vram, CurrentOutput, Counters and DacTable. Several tests also make a call
// that must be refused and then check that the state stayed as it was.
uint16_t Word(const uint8_t* b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Dword(const uint8_t* b, size_t at) {
    return Word(b, at) | (uint32_t(Word(b, at + 2)) << 16);
}

// The assertion ends only this helper, which must return void for it to compile. A test whose
// reset failed still runs on, against whatever adapter was current before.
void Boot(const char* adapter) {
    MachineOptions options;
    options.adapter = adapter;
    ASSERT_TRUE(MachineReset(options));
}

// Follows the real-mode pointer at offset 0x0E of the information block to the mode list. Only
// EXPECT is possible here, as ASSERT cannot be used in a function that returns a value.
std::vector<uint16_t> ListedModes() {
    uint8_t info[512] = {};
    EXPECT_EQ(VbeControllerInfo(info), kVbeOk);
    std::vector<uint16_t> modes;
    const uint8_t* list = RealPointer(Dword(info, 0x0E));
    // The list ends with 0xFFFF; the limit of 64 stops the loop if that terminator is absent.
    for (size_t i = 0; Word(list, i * 2) != 0xFFFF && i < 64; ++i)
        modes.push_back(Word(list, i * 2));
    return modes;
}

TEST(VideoBios, UnknownAdapterNameChangesNothing) {
    Boot("gran4k");
    MachineOptions options;
    options.adapter = "vbe9";
    EXPECT_FALSE(MachineReset(options));
    EXPECT_STREQ(CurrentAdapter().name, "gran4k");
}

TEST(VideoBios, ControllerInformationOfEachProfile) {
    struct Case {
        const char* adapter;
        uint16_t version;
        std::vector<uint16_t> modes;
    };
    // Most profiles share this list. "no101h" lists 0x101 too, although it refuses to set it, so a
    // listed mode is no promise that the mode works; its own 640 x 480 mode is 0x180.
    const std::vector<uint16_t> vesa_modes = {0x100, 0x101, 0x103, 0x105};
    const Case cases[] = {
        {"vbe3", 0x0300, vesa_modes},
        {"vbe2", 0x0200, vesa_modes},
        {"noddc", 0x0300, vesa_modes},
        {"gran4k", 0x0300, vesa_modes},
        {"splitwin", 0x0300, vesa_modes},
        {"nowinfunc", 0x0300, vesa_modes},
        {"no101h", 0x0300, {0x100, 0x101, 0x103, 0x105, 0x180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        Boot(c.adapter);
        uint8_t info[512];
        // A non-zero fill keeps a field the call forgot to write from passing as a zero.
        std::memset(info, 0xAA, sizeof info);
        ASSERT_EQ(VbeControllerInfo(info), kVbeOk);
        // The signature has no terminator, so the string is built from exactly four bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 4), "VESA");
        EXPECT_EQ(Word(info, 4), c.version);
        EXPECT_EQ(Word(info, 0x12), 32);  // 2 MB in 64 KB units
        EXPECT_STREQ(reinterpret_cast<char*>(RealPointer(Dword(info, 6))), "Zuvrol VBE");
        EXPECT_EQ(ListedModes(), c.modes);
    }
}

TEST(VideoBios, WithoutVesaEveryVbeCallFails) {
    Boot("novesa");
    uint8_t buffer[512] = {};
    uint16_t position = 0;
    uint32_t clock = 0;
    EXPECT_NE(VbeControllerInfo(buffer), kVbeOk);
    EXPECT_NE(VbeModeInfo(0x101, buffer), kVbeOk);
    EXPECT_NE(VbeSetMode(0x101, nullptr), kVbeOk);
    EXPECT_NE(VbeWindowControl(0, 0, &position), kVbeOk);
    EXPECT_NE(VbeClosestPixelClock(25'000'000, 0x101, &clock), kVbeOk);
    EXPECT_NE(VbeReadEdid(0, 0, buffer), kVbeOk);
    // The refused mode set must leave the text screen of the reset in place.
    EXPECT_TRUE(CurrentOutput().text);
}

TEST(VideoBios, ModeInformationFields) {
    struct Case {
        const char* adapter;
        uint16_t mode;
        uint16_t width, height;
        // In the window attributes bit 0 means the window exists, bit 1 that it can be read and
        // bit 2 that it can be written. So 0x07 is one window for both, while "splitwin" reads
        // through A (0x03) and writes through B (0x05).
        uint8_t win_a, win_b;
        uint16_t granularity, segment_b;
        bool routine;
        uint32_t max_clock;
    };
    const Case cases[] = {
        {"vbe3", 0x101, 640, 480, 0x07, 0x00, 64, 0x0000, true, 135'000'000},
        {"vbe3", 0x105, 1024, 768, 0x07, 0x00, 64, 0x0000, true, 135'000'000},
        {"vbe2", 0x101, 640, 480, 0x07, 0x00, 64, 0x0000, true, 0},
        {"gran4k", 0x101, 640, 480, 0x07, 0x00, 4, 0x0000, true, 135'000'000},
        {"splitwin", 0x101, 640, 480, 0x03, 0x05, 64, 0xA000, true, 135'000'000},
        {"nowinfunc", 0x101, 640, 480, 0x07, 0x00, 64, 0x0000, false, 135'000'000},
        {"no101h", 0x180, 640, 480, 0x07, 0x00, 64, 0x0000, true, 135'000'000},
    };
    for (const Case& c : cases) {
        // The mode appears in decimal in the failure trace: 0x101 shows as 257.
        SCOPED_TRACE(std::string(c.adapter) + " " + std::to_string(c.mode));
        Boot(c.adapter);
        uint8_t info[256] = {};
        ASSERT_EQ(VbeModeInfo(c.mode, info), kVbeOk);
        const uint16_t attributes = Word(info, 0);
        EXPECT_EQ(attributes & 0x1B, 0x1B);  // supported, extended, colour, graphics
        // Bit 6 is inverted, so clear means that windowed access is available; bit 7 clear means
        // no linear frame buffer.
        EXPECT_EQ(attributes & 0xC0, 0);     // windowed, no linear frame buffer
        EXPECT_EQ(info[2], c.win_a);
        EXPECT_EQ(info[3], c.win_b);
        EXPECT_EQ(Word(info, 4), c.granularity);
        EXPECT_EQ(Word(info, 8), 0xA000);
        EXPECT_EQ(Word(info, 0x0A), c.segment_b);
        EXPECT_EQ(Word(info, 0x12), c.width);
        EXPECT_EQ(Word(info, 0x14), c.height);
        EXPECT_EQ(info[0x19], 8);
        // The maximum pixel clock is a VBE 3.0 field, hence the zero expected from "vbe2".
        EXPECT_EQ(Dword(info, 0x3E), c.max_clock);
        const uint32_t routine = Dword(info, 0x0C);
        EXPECT_EQ(routine != 0, c.routine);
        // A zero far pointer must resolve to null and a non-zero one to a callable routine, so a
        // caller may test either to choose between the routine and the BIOS call.
        EXPECT_EQ(ResolveWindowRoutine(routine) != nullptr, c.routine);
    }
}

TEST(VideoBios, ModesTheAdapterCannotSet) {
    Boot("no101h");
    uint8_t info[256] = {};
    EXPECT_NE(VbeModeInfo(0x101, info), kVbeOk);
    EXPECT_NE(VbeSetMode(0x101, nullptr), kVbeOk);
    EXPECT_NE(VbeModeInfo(0x11C, info), kVbeOk);     // not listed at all
    EXPECT_NE(VbeSetMode(0x4101, nullptr), kVbeOk);  // linear frame buffer
    EXPECT_TRUE(CurrentOutput().text);
    EXPECT_EQ(VbeSetMode(0x180, nullptr), kVbeOk);
    EXPECT_EQ(CurrentOutput().width, 640);
    EXPECT_EQ(CurrentOutput().height, 480);
}

TEST(VideoBios, WindowRoutineAndBiosCallMoveTheWindowByGranularity) {
    Boot("gran4k");
    ASSERT_EQ(VbeSetMode(0x101, nullptr), kVbeOk);
    uint8_t info[256] = {};
    ASSERT_EQ(VbeModeInfo(0x101, info), kVbeOk);
    const WindowRoutine routine = ResolveWindowRoutine(Dword(info, 0x0C));
    ASSERT_NE(routine, nullptr);
    // Positions count in granularity units, not banks: 48 x 4 KB is 192 KB, the start of the
    // fourth 64 KB bank.
    routine(0, 0, 48);  // bank 3 in 4 KB units
    EXPECT_EQ(WindowPointer(0), Vram() + 3 * 65536);
    uint16_t position = 0;
    // A first argument of 1 reads the position back. It must report what the direct routine set,
    // so both paths have to share one position.
    EXPECT_EQ(VbeWindowControl(1, 0, &position), kVbeOk);
    EXPECT_EQ(position, 48);
    position = 17;
    EXPECT_EQ(VbeWindowControl(0, 0, &position), kVbeOk);
    EXPECT_EQ(WindowPointer(0), Vram() + 17 * 4096);
    WindowPointer(0)[5] = 0x42;
    EXPECT_EQ(Vram()[17 * 4096 + 5], 0x42);
    EXPECT_EQ(Counters().window_routine_calls, 1u);
    // The read and the set both count as BIOS calls.
    EXPECT_EQ(Counters().window_bios_calls, 2u);

    // Past the end of video memory the call fails and the window stays;
    // window B does not exist on this adapter.
    position = 512;
    // 512 x 4 KB is exactly the 2 MB of memory, so this is the first position outside it.
    EXPECT_NE(VbeWindowControl(0, 0, &position), kVbeOk);
    // The routine returns no status; an ignored position shows only in the unchanged pointer.
    routine(0, 0, 600);
    EXPECT_EQ(WindowPointer(0), Vram() + 17 * 4096);
    position = 1;
    EXPECT_NE(VbeWindowControl(0, 1, &position), kVbeOk);
}

TEST(VideoBios, SplitWindowsMoveSeparately) {
    Boot("splitwin");
    ASSERT_EQ(VbeSetMode(0x101, nullptr), kVbeOk);
    uint16_t position = 2;
    ASSERT_EQ(VbeWindowControl(0, 1, &position), kVbeOk);
    EXPECT_EQ(WindowPointer(0), Vram());
    EXPECT_EQ(WindowPointer(1), Vram() + 2 * 65536);
    WindowPointer(1)[7] = 9;
    EXPECT_EQ(Vram()[2 * 65536 + 7], 9);
    // The stale 99 proves that the read fills in the position. Window A must still be at 0 after B
    // moved to 2.
    position = 99;
    ASSERT_EQ(VbeWindowControl(1, 0, &position), kVbeOk);
    EXPECT_EQ(position, 0);
}

TEST(VideoBios, WithoutWindowRoutineOnlyTheBiosCallMovesWindows) {
    Boot("nowinfunc");
    ASSERT_EQ(VbeSetMode(0x101, nullptr), kVbeOk);
    EXPECT_EQ(ResolveWindowRoutine(0), nullptr);
    uint16_t position = 4;
    EXPECT_EQ(VbeWindowControl(0, 0, &position), kVbeOk);
    EXPECT_EQ(WindowPointer(0), Vram() + 4 * 65536);
    EXPECT_EQ(Counters().window_bios_calls, 1u);
    EXPECT_EQ(Counters().window_routine_calls, 0u);
}

// Bit 15 of the mode number (0x8101) keeps video memory. The palette is reloaded either way.
TEST(VideoBios, ModeSetClearsMemoryUnlessAskedAndReloadsThePalette) {
    Boot("vbe3");
    ASSERT_EQ(VbeSetMode(0x101, nullptr), kVbeOk);
    Vram()[1000] = 5;
    // Only the red byte of entry 1 is written, at table offset 3. Its default is 0, so reading 0
    // after the next mode set shows the reload.
    DacWriteIndex(1);
    DacWriteData(63);
    ASSERT_EQ(VbeSetMode(0x8101, nullptr), kVbeOk);
    EXPECT_EQ(Vram()[1000], 5);
    EXPECT_EQ(DacTable()[3], 0);
    ASSERT_EQ(VbeSetMode(0x103, nullptr), kVbeOk);
    EXPECT_EQ(Vram()[1000], 0);
    const VideoOutput out = CurrentOutput();
    EXPECT_FALSE(out.text);
    EXPECT_EQ(out.width, 800);
    EXPECT_EQ(out.mode, 0x103);
    EXPECT_EQ(out.refresh_millihz, 60000u);
    EXPECT_EQ(Counters().mode_sets, 3u);

    // A character cell holds the attribute in the high byte and the code in the low one. The mode
    // set must turn this "A" into a blank, 0x0720.
    TextScreen()[0] = 0x0741;
    BiosSetVideoMode(3);
    EXPECT_TRUE(CurrentOutput().text);
    EXPECT_EQ(BiosGetVideoMode(), 3);
    EXPECT_EQ(TextScreen()[0], 0x0720);
    // In text mode the size is in characters, not pixels.
    EXPECT_EQ(CurrentOutput().width, 80);
    EXPECT_EQ(CurrentOutput().height, 25);
}

// The CRTC block of 640 x 480 at 75 Hz that the display unit computes.
std::vector<uint8_t> Crtc640x480At75(uint32_t clock) {
    // Six timing words fill bytes 0 to 11, then come the flags, the clock and the refresh rate;
    // the rest of the 59 bytes stays zero.
    std::vector<uint8_t> crtc(59, 0);
    const uint16_t values[6] = {808, 656, 688, 514, 488, 494};
    for (int i = 0; i < 6; ++i) {
        crtc[i * 2] = uint8_t(values[i]);
        crtc[i * 2 + 1] = uint8_t(values[i] >> 8);
    }
    crtc[0x0C] = 0x0C;
    for (int i = 0; i < 4; ++i) crtc[0x0D + i] = uint8_t(clock >> (8 * i));
    // The rate is in hundredths of a hertz: 7500 is 0x1D4C, stored as 4C 1D.
    crtc[0x11] = uint8_t(7500);
    crtc[0x12] = uint8_t(7500 >> 8);
    return crtc;
}

TEST(VideoBios, CrtcBlockSetsTheRefreshRateWhereTheProfileAllows) {
    Boot("vbe3");
    uint32_t clock = 0;
    // 808 x 514 x 75 is 31,148,400 Hz, the exact clock for 75 Hz; the adapter answers with the
    // nearest one it offers.
    ASSERT_EQ(VbeClosestPixelClock(31'148'400, 0x101, &clock), kVbeOk);
    EXPECT_EQ(clock, 31'150'000u);
    // Bit 11 (0x0800) makes the call use the CRTC block. The temporary vector lives until the
    // whole expression ends, so its pointer is valid during the call.
    ASSERT_EQ(VbeSetMode(0x0901, Crtc640x480At75(clock).data()), kVbeOk);
    // The result is 75.0038 Hz cut to millihertz, so it comes from the clock and totals and not
    // from the block's own 7500.
    EXPECT_EQ(CurrentOutput().refresh_millihz, 75'003u);  // 31.15 MHz / (808 x 514)

    EXPECT_EQ(VbeClosestPixelClock(900'000'000, 0x101, &clock), kVbeOk);
    EXPECT_EQ(clock, 135'000'000u);
    // A clock query above the limit is lowered to 135 MHz, but a mode set with such a clock is
    // refused, as is a zero clock or a null block. Callers must query first.
    EXPECT_NE(VbeSetMode(0x0901, Crtc640x480At75(140'000'000).data()), kVbeOk);
    EXPECT_NE(VbeSetMode(0x0901, Crtc640x480At75(0).data()), kVbeOk);
    EXPECT_NE(VbeSetMode(0x0901, nullptr), kVbeOk);
    EXPECT_EQ(VbeSetMode(0x0101, nullptr), kVbeOk);
    EXPECT_EQ(CurrentOutput().refresh_millihz, 60'000u);

    Boot("vbe2");
    EXPECT_NE(VbeClosestPixelClock(31'148'400, 0x101, &clock), kVbeOk);
    EXPECT_NE(VbeSetMode(0x0901, Crtc640x480At75(31'150'000).data()), kVbeOk);
    EXPECT_TRUE(CurrentOutput().text);
}

TEST(VideoBios, DdcGivesAValidEdidOnlyWhereTheProfileHasIt) {
    Boot("vbe3");
    uint8_t edid[128] = {};
    ASSERT_EQ(VbeReadEdid(0, 0, edid), kVbeOk);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(std::memcmp(edid, header, 8), 0);
    EXPECT_EQ(edid[0x12], 1);
    EXPECT_EQ(edid[0x13], 3);
    uint8_t sum = 0;
    for (uint8_t b : edid) sum = uint8_t(sum + b);
    // The last EDID byte is chosen so that all 128 add up to 0 modulo 256.
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(edid[0x23] & 0x2C, 0x2C);  // 640 x 480 at 60, 72, 75 Hz
    bool range_found = false;
    // These are the four 18-byte descriptors. Three leading zero bytes and the tag 0xFD mark the
    // range limits, whose bytes 5 and 6 hold the lowest and highest vertical rate.
    for (size_t at : {0x36, 0x48, 0x5A, 0x6C}) {
        if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 2] == 0 && edid[at + 3] == 0xFD) {
            range_found = true;
            EXPECT_EQ(edid[at + 5], 50);
            EXPECT_EQ(edid[at + 6], 75);
        }
    }
    EXPECT_TRUE(range_found);
    EXPECT_NE(VbeReadEdid(0, 1, edid), kVbeOk);
    for (const char* adapter : {"noddc", "vbe2"}) {
        Boot(adapter);
        EXPECT_NE(VbeReadEdid(0, 0, edid), kVbeOk) << adapter;
    }
}

TEST(Dac, DefaultPaletteEntries) {
    Boot("vbe3");
    struct Entry {
        int index;
        uint8_t r, g, b;
    };
    // Entries 32 to 247 form nine rings of 24 hues. Saturation drops every 24 entries (32, 56, 80)
    // and brightness every 72 (32, 104, 176), so the samples touch each ring at least once, apart
    // from the last ring's start.
    const Entry entries[] = {
        {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},   {7, 42, 42, 42},  {8, 21, 21, 21},
        {14, 63, 63, 21},  {15, 63, 63, 63},  {32, 0, 0, 63},   {40, 63, 0, 0},   {44, 63, 63, 0},
        {48, 0, 63, 0},    {55, 0, 16, 63},   {56, 31, 31, 63}, {80, 45, 45, 63}, {104, 0, 0, 28},
        {128, 14, 14, 28}, {152, 20, 20, 28}, {176, 0, 0, 16},  {200, 8, 8, 16},  {247, 11, 12, 16},
        {248, 0, 0, 0},    {255, 0, 0, 0},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(DacTable()[e.index * 3], e.r);
        EXPECT_EQ(DacTable()[e.index * 3 + 1], e.g);
        EXPECT_EQ(DacTable()[e.index * 3 + 2], e.b);
    }
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(DacTable()[(16 + i) * 3 + c], greys[i]) << i;
    }
    EXPECT_EQ(std::memcmp(DacTable(), VgaDefaultPalette(), 768), 0);
}

TEST(Dac, PortsAutoIncrementAcrossEntriesAndWrap) {
    Boot("vbe3");
    // Taken after the reset, so that loading the default palette cannot account for the increase.
    const uint64_t generation = DacGeneration();
    DacWriteIndex(255);
    for (uint8_t v : {1, 2, 3, 4, 5, 0xFF}) DacWriteData(v);
    EXPECT_GT(DacGeneration(), generation);
    EXPECT_EQ(DacTable()[255 * 3 + 2], 3);
    EXPECT_EQ(DacTable()[0], 4);     // entry 0 follows entry 255
    EXPECT_EQ(DacTable()[2], 0x3F);  // six bits only
    DacReadIndex(255);
    std::vector<uint8_t> read;
    for (int i = 0; i < 6; ++i) read.push_back(DacReadData());
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0x3F}));
    // A new index restarts at red.
    DacWriteIndex(9);
    // Only red is written before the index is set again. The 8 must replace it at offset 27 and
    // not land in green at 28, which keeps its default 21.
    DacWriteData(7);
    DacWriteIndex(9);
    DacWriteData(8);
    EXPECT_EQ(DacTable()[27], 8);
    EXPECT_EQ(DacTable()[28], 21);
}

}  // namespace
}  // namespace platform
