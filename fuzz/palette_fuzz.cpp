// The palette reader on any bytes: the first 768 bytes, exactly, or no
// palette when there are fewer.
#include <cstdlib>
#include <cstring>

#include "editor/Palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    editor::Palette palette{};
    const bool read = editor::ReadPaletteBytes(palette, data, size);
    if (read != (size >= editor::kPaletteBytes)) std::abort();
    if (read && std::memcmp(palette.data(), data, editor::kPaletteBytes) != 0) std::abort();
    return 0;
}
