// Memory that reads as zero and is cleared by giving its pages back to the
// kernel instead of writing zeros over them. The machine's big blocks (the
// heap arena, conventional memory, video memory) are cleared at every
// reset and mode set; written zeros would touch megabytes a run may never
// use, which at start-up costs more than the rest of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ZeroPages {
    uint8_t* bytes = nullptr;
    size_t size = 0;

    explicit ZeroPages(size_t bytes_wanted);
    ~ZeroPages();
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    // Every byte zero again.
    void Clear();
};

}  // namespace platform
