// The program's heap: an arena of --heap-kb KB with Turbo-Pascal-like
// semantics. Callers test HeapMaxAvail (the largest free block) before a
// request; a request that no free block can hold returns null rather than
// ending the program. Blocks are released with their size.
#pragma once

#include <cstddef>

namespace platform {

void HeapReset(size_t arena_bytes);
void* HeapAlloc(size_t bytes);             // null when no block is large enough
void HeapFree(void* block, size_t bytes);  // null does nothing
size_t HeapMaxAvail();                     // largest free block
size_t HeapMemAvail();                     // all free bytes
size_t HeapArenaBytes();
// The most bytes in use at once (in whole 8-byte granules) since the reset
// or HeapResetPeak, which starts the count from what is in use now. A
// reader's test and its fuzz target check with it that a short file never
// claimed the memory its header asked for.
size_t HeapPeakUsed();
void HeapResetPeak();

}  // namespace platform
