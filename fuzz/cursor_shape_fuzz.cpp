// The cursor shape reader on any bytes. A shape comes back whole, with
// exactly the file's pixels, or without image; the program heap gets back
// every byte, and the reader never takes more of it than the pixels in the
// bytes could fill.
#include <cstdlib>
#include <cstring>

#include "fuzz/HeapCheck.h"
#include "input/Pointer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::HeapMark mark = fuzz::MarkHeap();

    input::CursorShape shape;
    input::ReadCursorShapeBytes(shape, data, size);

    // 7 bytes for the heap's rounding to whole 8-byte granules.
    fuzz::CheckPeakWithin(mark, size + 7);
    if (shape.image != nullptr) {
        const size_t pixels = size_t(shape.width) * shape.height;
        if (size < 4 + pixels || std::memcmp(shape.image, data + 4, pixels) != 0) std::abort();
    }
    input::FreeCursorShape(shape);
    fuzz::CheckHeapBack(mark);
    return 0;
}
