// The heap arena: first fit, coalescing, the largest free block, the peak
// of the bytes in use, and releases that the arena cannot have handed out.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Heap.h"

namespace platform {
namespace {

TEST(Heap, LargestFreeBlockFollowsAllocationsAndCoalescing) {
    HeapReset(1000);  // 1000 is already a multiple of 8
    EXPECT_EQ(HeapArenaBytes(), 1000u);
    EXPECT_EQ(HeapMaxAvail(), 1000u);
    auto* a = static_cast<uint8_t*>(HeapAlloc(100));  // takes 104
    auto* b = static_cast<uint8_t*>(HeapAlloc(200));
    auto* c = static_cast<uint8_t*>(HeapAlloc(296));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b - a, 104);
    EXPECT_EQ(c - b, 200);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_EQ(HeapMaxAvail(), 400u);

    HeapFree(b, 200);
    EXPECT_EQ(HeapMaxAvail(), 400u);  // the hole of 200 is smaller than the tail
    EXPECT_EQ(HeapMemAvail(), 600u);
    HeapFree(a, 100);
    EXPECT_EQ(HeapMaxAvail(), 400u);
    EXPECT_EQ(HeapMemAvail(), 704u);
    EXPECT_EQ(HeapAlloc(401), nullptr);
    // First fit: the merged hole at the start serves a request it can hold.
    EXPECT_EQ(HeapAlloc(300), a);
    EXPECT_EQ(HeapPeakUsed(), 600u);  // a, b and c at once, and now 304 + 296
    HeapFree(a, 300);
    EXPECT_EQ(HeapPeakUsed(), 600u);  // a peak outlasts the release
    HeapResetPeak();
    EXPECT_EQ(HeapPeakUsed(), 296u);  // counted again from what is in use: c
    HeapFree(c, 296);                 // merges with both neighbours: one block again
    EXPECT_EQ(HeapMaxAvail(), 1000u);
    EXPECT_EQ(HeapAlloc(1000), a);
    EXPECT_EQ(HeapMaxAvail(), 0u);
    EXPECT_EQ(HeapAlloc(1), nullptr);
}

TEST(Heap, ReleasesTheArenaCannotHaveHandedOutAreIgnored) {
    HeapReset(4096);
    auto* a = static_cast<uint8_t*>(HeapAlloc(64));
    auto* b = static_cast<uint8_t*>(HeapAlloc(64));
    ASSERT_TRUE(a && b);
    HeapFree(a, 64);
    const size_t free_bytes = HeapMemAvail();
    uint8_t outside[64];
    HeapFree(outside, 64);  // not in the arena
    HeapFree(b + 4, 32);    // not on a block boundary
    HeapFree(a, 64);        // released twice
    HeapFree(a + 8, 16);    // inside free space
    HeapFree(b, 1u << 20);  // runs past the end
    HeapFree(nullptr, 64);
    EXPECT_EQ(HeapMemAvail(), free_bytes);
    HeapResetPeak();  // the ignored releases did not count as released
    EXPECT_EQ(HeapPeakUsed(), 64u);
    HeapFree(b, 64);
    EXPECT_EQ(HeapMaxAvail(), 4096u);
}

TEST(Heap, EmptyArenaGivesNothing) {
    HeapReset(5);
    EXPECT_EQ(HeapArenaBytes(), 0u);
    EXPECT_EQ(HeapMaxAvail(), 0u);
    EXPECT_EQ(HeapAlloc(1), nullptr);
    HeapReset(4u << 20);
}

}  // namespace
}  // namespace platform
