// Guarded allocation on the program's heap. A block hides its own size in a
// small header just before the area handed out, so FreeBlock needs only the
// reference. A request the heap cannot satisfy yields null; it never ends
// the program. The user area is 8-aligned.
#pragma once

#include <cstdint>

namespace common {

// The largest usable size of one block (65,528 bytes with the size word).
inline constexpr int32_t kMaxBlockBytes = 65526;

// p = the user area of a new block of size bytes, or null when size <= 0,
// size > kMaxBlockBytes or no free heap block is large enough.
void AllocBlock(void*& p, int32_t size);
// Releases a block from AllocBlock and sets p to null; null does nothing.
void FreeBlock(void*& p);
// Copies count bytes in ascending order (no overlap); a null destination
// does nothing.
void MoveBytes(const void* source, void* destination, uint16_t count);

template <typename T>
void AllocBlock(T*& p, int32_t size) {
    void* raw = nullptr;
    AllocBlock(raw, size);
    p = static_cast<T*>(raw);
}
template <typename T>
void FreeBlock(T*& p) {
    void* raw = p;
    FreeBlock(raw);
    p = nullptr;
}

}  // namespace common
