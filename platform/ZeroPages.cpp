// Anonymous private mappings read as zero until written; MADV_DONTNEED
// drops the written pages, so they read as zero again (see ZeroPages.h).
#include "platform/ZeroPages.h"

#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// Whether MADV_DONTNEED really gives zero pages back: Linux does for
// private anonymous mappings; a system where it is only a hint (or a no-op,
// as in a browser's memory) leaves the bytes, and then they are written.
// Tried once, on the first block cleared.
bool DontNeedZeroes(uint8_t* bytes) {
    static int zeroes = -1;
    if (zeroes < 0) {
        const long page = sysconf(_SC_PAGESIZE);
        bytes[0] = 1;
        zeroes = page > 0 && madvise(bytes, size_t(page), MADV_DONTNEED) == 0 && bytes[0] == 0;
    }
    return zeroes == 1;
}

}  // namespace

void ZeroPages::Clear() {
    if (bytes == nullptr) return;
    if (size >= size_t(sysconf(_SC_PAGESIZE)) && DontNeedZeroes(bytes) &&
        madvise(bytes, size, MADV_DONTNEED) == 0)
        return;
    std::memset(bytes, 0, size);
}

}  // namespace platform
