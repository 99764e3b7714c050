// The XMS 3.0 driver over plain memory (see XmsDriver.h for the functions).
//
// Extended memory is --xms-kb KB; blocks are separate host allocations, so
// there is no fragmentation and the largest free block is all free memory
// (capped at 65535 KB, the 16-bit answer of function 08h). A move checks
// handles, offsets and the even length exactly as the XMS document lists the
// errors, then copies with memcpy.
//
// Conventional memory for handle-0 moves: a program buffer is named by a
// real-mode address from a ring of segments (RealAddressOf), which the move
// resolves back to the buffer. That keeps the 16-byte move structure exact.

#include "platform/XmsDriver.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/Machine.h"

namespace platform {

namespace {

constexpr int kXmsHandles = 64;
constexpr uint16_t kRingSegment = 0x5000;
constexpr int kRingSlots = 64;

struct XmsBlock {
    bool used = false;
    size_t kb = 0;
    std::unique_ptr<uint8_t[]> bytes;
};

struct XmsMemory {
    bool present = true;
    size_t total_kb = 16384;
    size_t used_kb = 0;
    XmsBlock blocks[kXmsHandles + 1];  // handle 0 is conventional memory
    void* ring[kRingSlots] = {};
    int ring_next = 0;
    uint64_t calls = 0;
};
XmsMemory xms;

uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Fail(XmsRegisters* r, uint8_t code) {
    r->ax = 0;
    r->bl = code;
}

// The bytes of one end of a move, or null with the error code.
uint8_t* MoveEnd(uint16_t handle, uint32_t offset, uint32_t length, uint8_t bad_handle,
                 uint8_t bad_offset, uint8_t* error) {
    if (handle == 0) {
        uint8_t* p = ResolveRealAddress(offset);
        if (!p) *error = bad_offset;
        return p;
    }
    if (handle > kXmsHandles || !xms.blocks[handle].used) {
        *error = bad_handle;
        return nullptr;
    }
    const uint64_t size = uint64_t(xms.blocks[handle].kb) * 1024;
    if (offset > size) {
        *error = bad_offset;
        return nullptr;
    }
    if (uint64_t(offset) + length > size) {
        *error = 0xA7;
        return nullptr;
    }
    return xms.blocks[handle].bytes.get() + offset;
}

void ControlFunction(XmsRegisters* r) {
    ++xms.calls;
    r->ax = 1;
    switch (r->ah) {
        case 0x08: {
            const size_t free_kb = xms.total_kb - xms.used_kb;
            const uint16_t answer = uint16_t(free_kb > 65535 ? 65535 : free_kb);
            r->ax = answer;
            r->dx = answer;
            if (free_kb == 0) r->bl = 0xA0;
            return;
        }
        case 0x09: {
            if (r->dx > xms.total_kb - xms.used_kb) return Fail(r, 0xA0);
            for (int h = 1; h <= kXmsHandles; ++h) {
                if (xms.blocks[h].used) continue;
                // As in real extended memory a new block holds whatever was
                // there: clearing 64 KB would cost more than the moves that fill it.
                xms.blocks[h].bytes.reset(new (std::nothrow) uint8_t[size_t(r->dx) * 1024 + 1]);
                if (!xms.blocks[h].bytes) return Fail(r, 0xA0);
                xms.blocks[h].used = true;
                xms.blocks[h].kb = r->dx;
                xms.used_kb += r->dx;
                r->dx = uint16_t(h);
                return;
            }
            return Fail(r, 0xA1);
        }
        case 0x0A: {
            const uint16_t h = r->dx;
            if (h == 0 || h > kXmsHandles || !xms.blocks[h].used) return Fail(r, 0xA2);
            xms.used_kb -= xms.blocks[h].kb;
            xms.blocks[h] = XmsBlock();
            return;
        }
        case 0x0B: {
            const uint8_t* m = r->ds_si;
            if (!m) return Fail(r, 0x82);
            const uint32_t length = Read32(m);
            if (length & 1) return Fail(r, 0xA7);
            uint8_t error = 0;
            uint8_t* source = MoveEnd(Read16(m + 4), Read32(m + 6), length, 0xA3, 0xA4, &error);
            if (!source) return Fail(r, error);
            uint8_t* destination =
                MoveEnd(Read16(m + 10), Read32(m + 12), length, 0xA5, 0xA6, &error);
            if (!destination) return Fail(r, error);
            if (length) std::memmove(destination, source, length);
            return;
        }
        default:
            return Fail(r, 0x80);
    }
}

}  // namespace

uint8_t XmsInstallationCheck() { return xms.present ? 0x80 : 0x00; }

XmsControlFunction XmsGetDriverEntry() { return xms.present ? ControlFunction : nullptr; }

uint32_t RealAddressOf(void* buffer) {
    if (!buffer) return 0;
    for (int i = 0; i < kRingSlots; ++i) {
        if (xms.ring[i] == buffer) return uint32_t(kRingSegment + i) << 16;
    }
    const int slot = xms.ring_next;
    xms.ring_next = (xms.ring_next + 1) % kRingSlots;
    xms.ring[slot] = buffer;
    return uint32_t(kRingSegment + slot) << 16;
}

uint8_t* ResolveRealAddress(uint32_t address) {
    const uint16_t segment = uint16_t(address >> 16);
    const uint16_t offset = uint16_t(address);
    if (segment < kRingSegment || segment >= kRingSegment + kRingSlots) return nullptr;
    auto* base = static_cast<uint8_t*>(xms.ring[segment - kRingSegment]);
    return base ? base + offset : nullptr;
}

void XmsReset(const MachineOptions& options) {
    xms.present = options.xms_present;
    xms.total_kb = options.xms_kb;
    xms.used_kb = 0;
    for (XmsBlock& b : xms.blocks) b = XmsBlock();
    for (void*& p : xms.ring) p = nullptr;
    xms.ring_next = 0;
    xms.calls = 0;
}

XmsDriverState XmsInspect() {
    XmsDriverState s;
    s.present = xms.present;
    s.total_kb = xms.total_kb;
    s.free_kb = xms.total_kb - xms.used_kb;
    for (int h = 1; h <= kXmsHandles; ++h) s.handles_in_use += xms.blocks[h].used ? 1 : 0;
    s.calls = xms.calls;
    return s;
}

}  // namespace platform
