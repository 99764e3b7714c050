// Conventional memory of the machine: the first megabyte as a real-mode
// program sees it, plus the 64 KB above it that segment FFFFh reaches. It
// holds the interrupt vector table and the tables the services hand out by
// far pointer (the VBE mode list, the OEM strings, the mouse driver's entry).
// The program reads it through RealPointer, GetInterruptVector and
// ReadRealByte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr size_t kRealMemoryBytes = (1u << 20) + (64u << 10);

// A far pointer as the program holds it: segment in the high word.
constexpr uint32_t FarPointer(uint16_t segment, uint16_t offset) {
    return (uint32_t(segment) << 16) | offset;
}
constexpr uint32_t LinearAddress(uint32_t far_pointer) {
    return (far_pointer >> 16) * 16 + (far_pointer & 0xFFFF);
}

// Where every vector points that no service claims: a bare IRET (CFh).
inline constexpr uint32_t kIretStub = FarPointer(0xF000, 0xFF53);

// Zeroes the memory and points every interrupt vector at the IRET stub.
void RealMemoryReset();
void SetInterruptVector(uint8_t number, uint32_t far_pointer);

// int 21h function 35h: the far address a vector holds. The mouse check reads
// vector 33h, which is 0 when no driver is installed (--no-mouse).
uint32_t GetInterruptVector(uint8_t number);
// The byte at a far address (a driver's first byte; CFh is a bare IRET).
uint8_t ReadRealByte(uint32_t far_pointer);
// Conventional memory behind a real-mode far pointer (segment:offset).
uint8_t* RealPointer(uint32_t far_pointer);

}  // namespace platform
