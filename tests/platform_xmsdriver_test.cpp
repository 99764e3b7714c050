// The XMS driver over plain memory: detection, allocation, moves and the
// error codes of its control function.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Machine.h"
#include "platform/XmsDriver.h"

namespace {

using namespace platform;

// Drives the XMS control function through its registers: the function number goes in AH, success
// comes back as AX = 1, and a failure leaves its code in BL. Boot must first install a driver,
// because Call uses the entry pointer without checking it. Memory moves also need a packed
// parameter block, in which handle 0 stands for conventional memory and its offset for a real-mode
// address.
struct Move {
    uint32_t length;
    uint16_t source_handle;
    uint32_t source_offset;
    uint16_t destination_handle;
    uint32_t destination_offset;
    uint8_t bytes[kXmsMoveBytes];
    // Writes the fields little-endian and without the struct's padding: 4 + 2 + 4 + 2 + 4 = 16
    // bytes. The result points into this Move, which must outlive the call.
    const uint8_t* Pack() {
        const uint32_t words[5] = {length, source_handle, source_offset, destination_handle,
                                   destination_offset};
        const int widths[5] = {4, 2, 4, 2, 4};
        uint8_t* p = bytes;
        for (int i = 0; i < 5; ++i) {
            for (int b = 0; b < widths[i]; ++b) *p++ = uint8_t(words[i] >> (8 * b));
        }
        return bytes;
    }
};

XmsRegisters Call(uint8_t function, uint16_t dx, const uint8_t* move = nullptr) {
    XmsRegisters r;
    r.ah = function;
    r.dx = dx;
    r.ds_si = move;
    XmsGetDriverEntry()(&r);
    return r;
}

void Boot(size_t xms_kb, bool present = true) {
    MachineOptions options;
    options.xms_kb = xms_kb;
    options.xms_present = present;
    ASSERT_TRUE(MachineReset(options));
}

TEST(XmsDriver, AbsentWithoutXms) {
    Boot(1024, false);
    EXPECT_NE(XmsInstallationCheck(), 0x80);
    EXPECT_EQ(XmsGetDriverEntry(), nullptr);
    Boot(1024);
    EXPECT_EQ(XmsInstallationCheck(), 0x80);
    ASSERT_NE(XmsGetDriverEntry(), nullptr);
}

TEST(XmsDriver, AllocatesFreesAndReportsFreeMemory) {
    Boot(100000);  // more than 16 bits of KB
    // The registers hold 16 bits, so 100000 KB is reported as 65535.
    XmsRegisters r = Call(0x08, 0);
    EXPECT_EQ(r.ax, 65535);
    EXPECT_EQ(r.dx, 65535);
    Boot(1000);
    r = Call(0x09, 600);
    ASSERT_EQ(r.ax, 1);
    const uint16_t handle = r.dx;
    EXPECT_NE(handle, 0);
    r = Call(0x08, 0);
    EXPECT_EQ(r.ax, 400);
    EXPECT_EQ(Call(0x09, 401).bl, 0xA0);
    EXPECT_EQ(Call(0x0A, handle).ax, 1);
    EXPECT_EQ(Call(0x0A, handle).bl, 0xA2);
    EXPECT_EQ(Call(0x08, 0).ax, 1000);
    EXPECT_EQ(Call(0x0C, 0).bl, 0x80);
    // Blocks of 0 KB use up handles but no memory, so the 65th request fails for want of a handle
    // with all 1000 KB free.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(Call(0x09, 0).ax, 1);
    EXPECT_EQ(Call(0x09, 0).bl, 0xA1);
}

TEST(XmsDriver, MovesCheckHandlesOffsetsAndLength) {
    Boot(1024);
    const uint16_t handle = Call(0x09, 1).dx;
    uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t target[8] = {};
    const uint32_t src = RealAddressOf(source), dst = RealAddressOf(target);

    // The 1 KB block ends at 1024, so 8 bytes at 1016 just fit.
    Move store{8, 0, src, handle, 1016};
    ASSERT_EQ(Call(0x0B, 0, store.Pack()).ax, 1);
    Move fetch{8, handle, 1016, 0, dst};
    ASSERT_EQ(Call(0x0B, 0, fetch.Pack()).ax, 1);
    EXPECT_EQ(std::memcmp(source, target, 8), 0);

    struct Case {
        Move move;
        uint8_t error;
    };
    // The code tells which side failed. A start at 1018 is inside the block but 1018 + 8 = 1026 is
    // not, a length error; a start at 1026 is an offset error.
    Case cases[] = {
        {{7, 0, src, handle, 0}, 0xA7},     // odd length
        {{8, 0, src, handle, 1018}, 0xA7},  // runs past the block
        {{8, 0, src, handle, 1026}, 0xA6},  // starts past the block
        {{8, 0, src, 9, 0}, 0xA5},          // no such destination
        {{8, 9, 0, 0, dst}, 0xA3},          // no such source
        {{8, handle, 2000, 0, dst}, 0xA4},
        {{8, 0, 0x12345678, handle, 0}, 0xA4},  // not a known buffer
    };
    for (Case& c : cases) {
        const XmsRegisters r = Call(0x0B, 0, c.move.Pack());
        EXPECT_EQ(r.ax, 0);
        EXPECT_EQ(r.bl, c.error) << c.move.length << " " << c.move.destination_offset;
    }
}

}  // namespace
