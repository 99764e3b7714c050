// The two sources the binary readers are written over: an open byte file
// and bytes in memory. A reader is one template over a source, so the
// program's file reader and the reader a test or a fuzz target feeds with a
// buffer cannot differ.
//
// Both behave as BlockRead does: a read moves its whole count or fails, the
// bytes that were there before the end are delivered all the same, and
// after a failure every later read fails too. Remaining is what a reader
// checks a declared size against before it allocates, so that a header
// claiming more than the file holds costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/Files.h"

namespace storage {

// Reads from the current position of an open byte file under the deferred
// error rule: the error stays in the file variable until Finish (or the
// caller) takes it.
struct FileSource {
    FileVar& file;
    bool Read(void* to, uint16_t count) {
        BlockRead(file, to, count);
        return file.error == 0;
    }
    uint32_t Remaining() {
        if (file.error != 0) return 0;
        const uint32_t position = FilePosition(file);
        const uint32_t size = FileSize(file);
        return file.error != 0 || position >= size ? 0 : size - position;
    }
    // A declared size the file cannot hold counts as the short read it
    // would have become.
    void Fail() {
        if (file.error == 0) file.error = kIoReadError;
    }
    bool Finish() { return IoResult(file) == 0; }
};

struct ByteSource {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool failed = false;
    bool Read(void* to, uint16_t count) {
        if (failed) return false;
        const size_t left = size - position;
        const size_t done = left < count ? left : count;
        if (done > 0) std::memcpy(to, bytes + position, done);
        position += done;
        failed = done != count;
        return !failed;
    }
    size_t Remaining() const { return failed ? 0 : size - position; }
    void Fail() { failed = true; }
    bool Finish() const { return !failed; }
};

}  // namespace storage
