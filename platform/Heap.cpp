// The program's heap: one arena, first fit, free blocks merged with their
// neighbours. Sizes are rounded up to 8 bytes, as the Turbo Pascal heap
// does, so a block released with the size it was requested with gives back
// exactly what it took. The free list is a map from offset to size, so
// finding the neighbours of a released block is a lookup.
//
// A release the arena cannot have handed out is ignored: a pointer outside
// the arena or not on an 8-byte boundary, a block running past the end, or
// one overlapping free space (a double release).
#include "platform/Heap.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>

#include "platform/ZeroPages.h"

namespace platform {
namespace {

constexpr size_t kGranule = 8;

size_t RoundUp(size_t bytes) { return (bytes + kGranule - 1) / kGranule * kGranule; }

// The power-on arena matches the default machine (MachineOptions), so a
// unit test that never resets the machine still has a heap.
constexpr size_t kPowerOnArenaBytes = 4u << 20;

struct HeapState {
    std::unique_ptr<ZeroPages> arena;  // page-aligned, so every block is 8-aligned
    size_t arena_bytes = 0;
    std::map<size_t, size_t> free_blocks;  // offset -> size
    size_t used = 0, peak_used = 0;

    void Reset(size_t bytes) {
        used = peak_used = 0;
        arena_bytes = bytes / kGranule * kGranule;
        // The arena reads as zero at every reset, as a fresh one would.
        const size_t wanted = arena_bytes + kGranule;
        if (arena && arena->size == wanted) {
            arena->Clear();
        } else {
            arena = std::make_unique<ZeroPages>(wanted);
        }
        free_blocks.clear();
        if (arena_bytes > 0) free_blocks.emplace(0, arena_bytes);
    }
    HeapState() { Reset(kPowerOnArenaBytes); }
};
HeapState heap;

uint8_t* Base() { return heap.arena->bytes; }

}  // namespace

void HeapReset(size_t arena_bytes) { heap.Reset(arena_bytes); }

void* HeapAlloc(size_t bytes) {
    if (bytes > heap.arena_bytes) return nullptr;
    const size_t size = RoundUp(bytes == 0 ? 1 : bytes);
    for (auto it = heap.free_blocks.begin(); it != heap.free_blocks.end(); ++it) {
        if (it->second < size) continue;
        const size_t offset = it->first, left = it->second - size;
        heap.free_blocks.erase(it);
        if (left > 0) heap.free_blocks.emplace(offset + size, left);
        heap.used += size;
        heap.peak_used = std::max(heap.peak_used, heap.used);
        return Base() + offset;
    }
    return nullptr;
}

void HeapFree(void* block, size_t bytes) {
    if (block == nullptr || heap.arena_bytes == 0) return;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const auto base = reinterpret_cast<uintptr_t>(Base());
    if (address < base || address - base >= heap.arena_bytes) return;
    size_t offset = address - base;
    size_t size = RoundUp(bytes == 0 ? 1 : bytes);
    if (offset % kGranule != 0 || size > heap.arena_bytes - offset) return;

    auto next = heap.free_blocks.lower_bound(offset);
    if (next != heap.free_blocks.end() && next->first < offset + size) return;
    const auto previous = next != heap.free_blocks.begin() ? std::prev(next) : next;
    if (previous != next && previous->first + previous->second > offset) return;
    heap.used -= std::min(heap.used, size);
    if (previous != next) {
        if (previous->first + previous->second == offset) {
            offset = previous->first;
            size += previous->second;
            heap.free_blocks.erase(previous);
        }
    }
    if (next != heap.free_blocks.end() && next->first == offset + size) {
        size += next->second;
        heap.free_blocks.erase(next);
    }
    heap.free_blocks.emplace(offset, size);
}

size_t HeapMaxAvail() {
    size_t largest = 0;
    for (const auto& [offset, size] : heap.free_blocks) largest = std::max(largest, size);
    return largest;
}

size_t HeapMemAvail() {
    size_t total = 0;
    for (const auto& [offset, size] : heap.free_blocks) total += size;
    return total;
}

size_t HeapArenaBytes() { return heap.arena_bytes; }

size_t HeapPeakUsed() { return heap.peak_used; }

void HeapResetPeak() { heap.peak_used = heap.used; }

}  // namespace platform
