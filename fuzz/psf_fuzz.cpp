// The console font reader of the font converter on any bytes: a font it
// accepts has all its glyphs in the bytes, and every code point it maps
// names one of them.
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/PsfFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    tools::PsfFont font;
    std::string error;
    if (!tools::ReadPsfBytes(bytes, "fuzz", font, error)) return 0;
    if (font.height == 0 || font.glyphs.size() % font.height != 0 || font.glyphs.size() > size)
        std::abort();
    const size_t count = font.glyphs.size() / font.height;
    for (const auto& [code, glyph] : font.by_code) {
        if (glyph >= count) std::abort();
    }
    return 0;
}
