// What a reader that takes its record from the program heap must hold on
// any bytes: it never takes more of the heap than the bytes could fill, and
// freeing the record gives back every byte it took.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "platform/Heap.h"
#include "platform/Machine.h"

namespace fuzz {

// The heap as it stood before the reader ran.
struct HeapMark {
    size_t free_before = 0;
    size_t used_before = 0;
};

// Starts the emulated machine on the first input, then marks the heap with
// its peak reset, so that the peak afterwards is what the reader took.
inline HeapMark MarkHeap() {
    static const bool machine_started = platform::MachineReset(platform::MachineOptions{});
    if (!machine_started) std::abort();
    HeapMark mark;
    mark.free_before = platform::HeapMemAvail();
    platform::HeapResetPeak();
    mark.used_before = platform::HeapPeakUsed();
    return mark;
}

inline void CheckPeakWithin(const HeapMark& mark, size_t most) {
    if (platform::HeapPeakUsed() - mark.used_before > most) std::abort();
}

inline void CheckHeapBack(const HeapMark& mark) {
    if (platform::HeapMemAvail() != mark.free_before) std::abort();
}

}  // namespace fuzz
