// Guarded allocation over the program's heap.
//
// A block is a header followed by the user area handed out. The header keeps
// the total size of the allocation, header included, so FreeBlock can give
// back exactly what was taken. The heap hands out 8-aligned blocks in 8-byte
// granules; a header of 8 bytes (rather than a bare 16-bit word) keeps the
// user area 8-aligned for any record a caller keeps in it and costs nothing
// after the heap's rounding. The total can exceed 16 bits, so it is kept in
// 32.
#include "common/Alloc.h"

#include <cstddef>
#include <cstring>

#include "platform/Heap.h"

namespace common {
namespace {

constexpr size_t kHeaderBytes = 8;
static_assert(kHeaderBytes >= sizeof(uint32_t));

}  // namespace

void AllocBlock(void*& p, int32_t size) {
    p = nullptr;
    if (size <= 0 || size > kMaxBlockBytes) return;
    const size_t total = size_t(size) + kHeaderBytes;
    // Testing the largest free block first keeps a full heap from being an
    // error: the caller simply gets no block.
    if (platform::HeapMaxAvail() < total) return;
    auto* start = static_cast<uint8_t*>(platform::HeapAlloc(total));
    if (start == nullptr) return;
    const auto stored = uint32_t(total);
    std::memcpy(start, &stored, sizeof stored);
    p = start + kHeaderBytes;
}

void FreeBlock(void*& p) {
    if (p == nullptr) return;
    uint8_t* start = static_cast<uint8_t*>(p) - kHeaderBytes;
    uint32_t total = 0;
    std::memcpy(&total, start, sizeof total);
    platform::HeapFree(start, total);
    p = nullptr;
}

void MoveBytes(const void* source, void* destination, uint16_t count) {
    if (destination == nullptr || source == nullptr || count == 0) return;
    // memmove gives the same bytes as an ascending copy wherever that is
    // defined, and stays correct should a caller ever pass overlapping areas.
    std::memmove(destination, source, count);
}

}  // namespace common
