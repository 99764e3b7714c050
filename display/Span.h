// Addressing and span writing shared by the raster operations and the image
// blocks; private to the display unit.
#pragma once

#include <cstdint>
#include <cstring>

#include "display/Display.h"
#include "platform/VideoMemory.h"

namespace display {

// Linear video-memory offset of (x, y) on the drawing page, in 32 bits.
inline uint32_t LinearAddress(int32_t x, int32_t y) {
    const DisplayState& s = Display();
    return uint32_t(y + s.PageOffset) * (uint32_t(s.ScreenMaxX) + 1) + uint32_t(x);
}

// The write window's byte for a linear offset, switching the bank only when
// it is not the one shown.
inline uint8_t* WritePointerAt(uint32_t linear) {
    DisplayState& s = Display();
    const auto bank = uint16_t(linear >> 16);
    if (bank != s.CurrentBank) SetWriteBank(bank);
    return s.write_pointer + (linear & 0xFFFF);
}

// Calls write(pointer, count) for the bytes of a span of n bytes starting at
// linear, in one piece or, across a bank boundary, in two with one switch.
// The caller has announced the bytes (platform::NoteVramWrite) already:
// boxes announce themselves once, not row by row.
template <typename Write>
inline void WriteSpanAnnounced(uint32_t linear, uint32_t n, Write write) {
    uint8_t* first = WritePointerAt(linear);
    const uint32_t offset = linear & 0xFFFF;
    if (offset + n <= 0x10000) {
        write(first, n, 0);
        return;
    }
    const uint32_t head = 0x10000 - offset;
    write(first, head, 0);
    DisplayState& s = Display();
    SetWriteBank(uint16_t(s.CurrentBank + 1));
    write(s.write_pointer, n - head, head);
}

// The row copies of the image blocks keep up with the library's memcpy only
// with 32-byte stores, which the baseline instruction set lacks. With GCC on
// x86-64 the functions that copy rows therefore get a second version for
// processors with AVX-512, chosen once at load time, as the C library
// chooses its own memcpy; the bytes copied are the same in both. (An AVX2
// version would not do: GCC's generic tuning splits its unaligned 32-byte
// stores into two of 16 bytes.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define ZUVROL_ROW_COPIES __attribute__((target_clones("avx512f", "default")))
#else
#define ZUVROL_ROW_COPIES
#endif

// Copies n bytes between buffers that do not overlap. The rows of a pointer
// or a small block are a few dozen bytes, where a call into the library's
// memcpy costs more than the copy itself, so those go as 8-byte words, the
// last one overlapping the one before; long rows go to memcpy.
inline void CopyBytes(uint8_t* __restrict to, const uint8_t* __restrict from, uint32_t n) {
    if (n > 64) {
        if (n <= 1024) {
            // A window's rows: 32-byte pieces inline, the last one
            // overlapping the one before, cost less than the call.
            for (uint32_t i = 0; i + 32 < n; i += 32) std::memcpy(to + i, from + i, 32);
            std::memcpy(to + n - 32, from + n - 32, 32);
            return;
        }
        std::memcpy(to, from, n);
        return;
    }
    if (n >= 8) {
        uint64_t unit;
        for (uint32_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&unit, from + i, 8);
            std::memcpy(to + i, &unit, 8);
        }
        std::memcpy(&unit, from + n - 8, 8);
        std::memcpy(to + n - 8, &unit, 8);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
}

// Copies the non-zero bytes of eight source bytes over eight destination
// bytes. A byte's top bit of "nonzero" is its own top bit or the carry of
// adding 7Fh to its low seven bits, which never crosses into the next byte.
inline void CopyOpaqueWord(uint8_t* to, const uint8_t* from) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    uint64_t source, target;
    std::memcpy(&source, from, 8);
    std::memcpy(&target, to, 8);
    const uint64_t nonzero = (source | ((source & kLow7) + kLow7)) & kHigh;
    const uint64_t mask = (nonzero >> 7) * 0xFF;
    target = (target & ~mask) | (source & mask);
    std::memcpy(to, &target, 8);
}

// Copies the bytes of a row that are not 0 (transparent). Writing a byte
// back unchanged is the same as skipping it, so the last word may overlap
// the one before.
inline void CopyOpaqueBytes(uint8_t* __restrict to, const uint8_t* __restrict from, uint32_t n) {
    if (n >= 8) {
        for (uint32_t i = 0; i + 8 < n; i += 8) CopyOpaqueWord(to + i, from + i);
        CopyOpaqueWord(to + n - 8, from + n - 8);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (from[i] != 0) to[i] = from[i];
    }
}

// True when the n bytes from linear already hold the colour. Reading goes
// through the write window, which in this machine is plain memory.
inline bool SpanHolds(uint32_t linear, uint32_t n, uint8_t colour) {
    const uint8_t* at = WritePointerAt(linear);
    const uint32_t in_bank = 0x10000 - (linear & 0xFFFF);
    if (n > in_bank) return false;  // rare; such a span is simply written
    // Eight bytes at a time; a span being painted over usually differs in
    // its first word already.
    const uint64_t pattern = 0x0101010101010101ull * colour;
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t unit;
        std::memcpy(&unit, at + i, 8);
        if (unit != pattern) return false;
    }
    for (; i < n; ++i) {
        if (at[i] != colour) return false;
    }
    return true;
}

template <typename Write>
inline void WriteSpan(uint32_t linear, uint32_t n, Write write) {
    platform::NoteVramWrite(linear, n);
    WriteSpanAnnounced(linear, n, write);
}

inline void FillSpan(uint32_t linear, uint32_t n, uint8_t colour) {
    WriteSpan(linear, n,
              [colour](uint8_t* to, uint32_t count, uint32_t) { std::memset(to, colour, count); });
}

inline void FillSpanAnnounced(uint32_t linear, uint32_t n, uint8_t colour) {
    WriteSpanAnnounced(linear, n, [colour](uint8_t* to, uint32_t count, uint32_t) {
        std::memset(to, colour, count);
    });
}

// XOR eight bytes at a time with the colour in every byte, then the rest.
inline void XorBytes(uint8_t* to, uint32_t count, uint8_t colour) {
    const uint64_t pattern = 0x0101010101010101ull * colour;
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t unit;
        std::memcpy(&unit, to + i, 8);
        unit ^= pattern;
        std::memcpy(to + i, &unit, 8);
    }
    for (; i < count; ++i) to[i] ^= colour;
}

inline void XorSpan(uint32_t linear, uint32_t n, uint8_t colour) {
    WriteSpan(linear, n,
              [colour](uint8_t* to, uint32_t count, uint32_t) { XorBytes(to, count, colour); });
}

}  // namespace display
