// Whole files in one step, for the readers and writers that work on bytes
// in memory (the cursor files of formats/): the read of a file's bytes and
// the crash-safe save that probes the target and replaces it, both through
// the runtime's file routines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace storage {

// Reads the named byte file, at most max_bytes of it (*longer tells that
// the file holds more). Returns the open's error, 0 when the file opened; a
// read failing later keeps the bytes read before it, as a short read of the
// file routines does.
uint16_t ReadWholeFile(std::string_view name, uint32_t max_bytes, std::vector<uint8_t>* bytes,
                       bool* longer);

enum class SaveResult : uint8_t {
    Saved,
    // The target cannot be opened for writing (a directory, a read-only
    // file, no such directory or drive), or nothing can be created beside
    // it: nothing was written.
    CannotCreate,
    // Writing failed on the way (a full disk); the old file is as it was.
    WriteFailed,
};
// Replaces (or creates) the file with the bytes through the platform's
// crash-safe replacement; temp_name fixes the temporary file's name.
SaveResult SaveWholeFile(std::string_view name, const void* bytes, uint32_t size,
                         const char* temp_name);

// What a killed save left, removed only when it is provably a dead run's
// (platform::DosRemoveStaleFile): the file name, and the unique temporaries
// of the file target beside it.
void RemoveStaleFile(std::string_view name);
void RemoveStaleTemporaries(std::string_view target);

}  // namespace storage
