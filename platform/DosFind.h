// DOS find first and find next (4Eh/4Fh, see DosFiles.h) over the cached
// host directory listings of DosNames.h.
#pragma once

#include <cstdint>

namespace platform {

// The disk transfer area of find first/next. The reserved part names the
// search; a later find next with the same record goes on with it.
struct DosFindData {
    uint32_t search_id = 0;  // reserved
    uint8_t attributes = 0;
    uint16_t time = 0;  // packed: hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;
    char name[13] = {};  // "NAME.EXT", zero-terminated, upper case
};
uint16_t DosFindFirst(const char* pattern, uint8_t attributes, DosFindData* found);  // 4Eh
uint16_t DosFindNext(DosFindData* found);                                            // 4Fh

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

// Ends every search (a reset of the file system).
void ForgetAllSearches();

}  // namespace platform::dosfs
