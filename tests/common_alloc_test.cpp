// Guarded allocation: refusals instead of failures, the hidden size, and
// MoveBytes.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/Alloc.h"
#include "platform/Heap.h"
#include "platform/Machine.h"

namespace {

using common::AllocBlock;
using common::FreeBlock;
using common::MoveBytes;

void Boot(size_t heap_bytes) {
    platform::MachineOptions options;
    options.heap_bytes = heap_bytes;
    ASSERT_TRUE(platform::MachineReset(options));
}

TEST(Alloc, RefusedSizesGiveNoBlockAndLeaveTheHeapAlone) {
    Boot(1u << 20);
    const size_t free_before = platform::HeapMemAvail();
    for (const int32_t size : {0, -1, -65536, INT32_MIN, 65527, 65528, 1 << 20, INT32_MAX}) {
        void* p = reinterpret_cast<void*>(uintptr_t(1));  // must be overwritten
        AllocBlock(p, size);
        EXPECT_EQ(p, nullptr) << size;
    }
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

TEST(Alloc, LargestBlockIsUsableAndFreedByItsHiddenSize) {
    Boot(1u << 20);
    const size_t free_before = platform::HeapMemAvail();
    uint8_t* big = nullptr;
    uint8_t* small = nullptr;
    AllocBlock(big, 65526);
    AllocBlock(small, 3);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 8, 0u);
    // The whole user area belongs to the caller: filling it must not spoil
    // the hidden size of this block or of its neighbour.
    std::memset(big, 0xAA, 65526);
    std::memset(small, 0x55, 3);
    FreeBlock(big);
    EXPECT_EQ(big, nullptr);
    FreeBlock(big);  // the second call sees null
    FreeBlock(small);
    EXPECT_EQ(small, nullptr);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
    EXPECT_EQ(platform::HeapMaxAvail(), free_before) << "blocks freed with a wrong size";
}

TEST(Alloc, FullHeapGivesNoBlock) {
    Boot(4096);
    const size_t free_before = platform::HeapMemAvail();
    void* p = nullptr;
    AllocBlock(p, int32_t(platform::HeapMaxAvail()) + 1);
    EXPECT_EQ(p, nullptr);
    // Requests keep succeeding until the heap is used up, then refuse.
    int blocks = 0;
    void* held[64] = {};
    for (void*& block : held) {
        AllocBlock(block, 200);
        if (block != nullptr) ++blocks;
    }
    EXPECT_GT(blocks, 0);
    EXPECT_LT(blocks, 64);
    for (void*& block : held) FreeBlock(block);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

TEST(Alloc, MoveBytesCopiesExactlyCountBytes) {
    for (const uint16_t count : {0, 1, 3, 4, 7, 8, 13}) {
        std::array<uint8_t, 16> from;
        for (size_t i = 0; i < from.size(); ++i) from[i] = uint8_t(i + 1);
        std::array<uint8_t, 16> to{};
        MoveBytes(from.data(), to.data(), count);
        for (size_t i = 0; i < to.size(); ++i) {
            EXPECT_EQ(to[i], i < count ? from[i] : 0) << "count " << count << ", byte " << i;
        }
    }
    const uint8_t source = 1;
    MoveBytes(&source, nullptr, 1);  // nothing happens
    uint8_t target = 9;
    MoveBytes(nullptr, &target, 1);
    EXPECT_EQ(target, 9);
}

}  // namespace
