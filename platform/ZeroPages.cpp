// Anonymous private mappings read as zero until written; MADV_DONTNEED
// drops the written pages, so they read as zero again (see ZeroPages.h).
#include "platform/ZeroPages.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

ZeroPages::ZeroPages(size_t bytes_wanted) : size(bytes_wanted) {
    if (size == 0) return;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        // The machine cannot exist without its memory; this is what an
        // allocation failure of new would have done too.
        std::fputs("zuvrol: out of memory for the machine\n", stderr);
        std::abort();
    }
    bytes = static_cast<uint8_t*>(mapped);
}

ZeroPages::~ZeroPages() {
    if (bytes != nullptr) munmap(bytes, size);
}

void ZeroPages::Clear() {
    if (bytes == nullptr) return;
    if (madvise(bytes, size, MADV_DONTNEED) != 0) std::memset(bytes, 0, size);
}

}  // namespace platform
