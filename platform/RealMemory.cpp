// Conventional memory and the interrupt vector table (0000:0000, four bytes
// per vector: offset, then segment).
#include "platform/RealMemory.h"

#include <algorithm>
#include <memory>

#include "platform/ZeroPages.h"

namespace platform {
namespace {

// A few bytes past the highest address FFFF:FFFF, so a caller that reads a
// small record at any far pointer stays inside the block.
constexpr size_t kTailBytes = 64;

struct RealMemoryState {
    ZeroPages bytes{kRealMemoryBytes + kTailBytes};
};
RealMemoryState real;

}  // namespace

void RealMemoryReset() {
    real.bytes.Clear();
    real.bytes.bytes[LinearAddress(kIretStub)] = 0xCF;
    for (int number = 0; number < 256; ++number) SetInterruptVector(uint8_t(number), kIretStub);
}

void SetInterruptVector(uint8_t number, uint32_t far_pointer) {
    uint8_t* entry = real.bytes.bytes + number * 4;
    entry[0] = uint8_t(far_pointer);
    entry[1] = uint8_t(far_pointer >> 8);
    entry[2] = uint8_t(far_pointer >> 16);
    entry[3] = uint8_t(far_pointer >> 24);
}

uint32_t GetInterruptVector(uint8_t number) {
    const uint8_t* entry = real.bytes.bytes + number * 4;
    return uint32_t(entry[0]) | (uint32_t(entry[1]) << 8) | (uint32_t(entry[2]) << 16) |
           (uint32_t(entry[3]) << 24);
}

uint8_t* RealPointer(uint32_t far_pointer) { return real.bytes.bytes + LinearAddress(far_pointer); }

uint8_t ReadRealByte(uint32_t far_pointer) { return *RealPointer(far_pointer); }

}  // namespace platform
