// The cursor shape reader on any bytes. A shape comes back whole, with
// exactly the file's pixels, or without image; the program heap gets back
// every byte, and the reader never takes more of it than the pixels in the
// bytes could fill.
#include <cstdlib>
#include <cstring>

#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool machine_started = platform::MachineReset(platform::MachineOptions{});
    if (!machine_started) std::abort();
    const size_t free_before = platform::HeapMemAvail();
    platform::HeapResetPeak();
    const size_t used_before = platform::HeapPeakUsed();

    input::CursorShape shape;
    input::ReadCursorShapeBytes(shape, data, size);

    // 7 bytes for the heap's rounding to whole 8-byte granules.
    if (platform::HeapPeakUsed() - used_before > size + 7) std::abort();
    if (shape.image != nullptr) {
        const size_t pixels = size_t(shape.width) * shape.height;
        if (size < 4 + pixels || std::memcmp(shape.image, data + 4, pixels) != 0) std::abort();
    }
    input::FreeCursorShape(shape);
    if (platform::HeapMemAvail() != free_before) std::abort();
    return 0;
}
