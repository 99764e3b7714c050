// The font reader on any bytes. A font comes back with exactly the file's
// 256 x height glyph bytes, or without glyphs; the program heap gets back
// every byte, and the reader never takes more of it than the glyphs in the
// bytes could fill.
#include <cstdlib>
#include <cstring>

#include "display/Font.h"
#include "fuzz/HeapCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::HeapMark mark = fuzz::MarkHeap();

    display::BitmapFont font;
    display::ReadFontBytes(font, data, size);

    // 16 bytes for the guarded block's size word and the heap's rounding.
    fuzz::CheckPeakWithin(mark, size + 16);
    if (font.glyphs != nullptr) {
        const size_t glyph_bytes = 256 * size_t(font.height);
        if (size < 3 + glyph_bytes || std::memcmp(font.glyphs, data + 3, glyph_bytes) != 0)
            std::abort();
    }
    display::FreeFont(font);
    fuzz::CheckHeapBack(mark);
    return 0;
}
