#include "storage/WholeFiles.h"

#include <algorithm>
#include <string>

#include "platform/DosFiles.h"
#include "storage/Files.h"

namespace storage {
namespace {

// Whether the target can be written: a file that is there must open for
// writing (a directory or a read-only file does not), and a file that is
// not there is simply new. Any other answer (no such directory, no such
// drive) means the file cannot be created.
bool TargetWritable(std::string_view name) {
    FileVar probe;
    AssignFile(probe, name, FileKind::Byte);
    ResetFile(probe, platform::DosOpenMode::Write);
    const uint16_t error = IoResult(probe);
    if (error == 0) {
        CloseFile(probe);
        IoResult(probe);
    }
    return error == 0 || error == platform::kDosFileNotFound;
}

}  // namespace

uint16_t ReadWholeFile(std::string_view name, uint32_t max_bytes, std::vector<uint8_t>* bytes,
                       bool* longer) {
    bytes->clear();
    *longer = false;
    FileVar file;
    AssignFile(file, name, FileKind::Byte);
    ResetFile(file);
    if (const uint16_t error = IoResult(file)) return error;
    const uint32_t size = FileSize(file);
    if (IoResult(file) == 0) {
        *longer = size > max_bytes;
        bytes->resize(std::min(size, max_bytes));
        // The file routines move at most 65,535 bytes a call; a short read
        // is a read error, and the bytes it did get are in place.
        uint32_t done = 0;
        while (done < bytes->size()) {
            const auto count = uint16_t(std::min<uint32_t>(uint32_t(bytes->size()) - done, 32768));
            const uint32_t before = FilePosition(file);
            BlockRead(file, bytes->data() + done, count);
            if (IoResult(file) != 0) {
                const uint32_t after = FilePosition(file);
                IoResult(file);
                done += after > before ? std::min<uint32_t>(after - before, count) : 0;
                break;
            }
            done += count;
        }
        bytes->resize(done);
    }
    CloseFile(file);
    IoResult(file);
    return 0;
}

SaveResult SaveWholeFile(std::string_view name, const void* bytes, uint32_t size,
                         const char* temp_name) {
    if (!TargetWritable(name)) return SaveResult::CannotCreate;
    // The replacement writes the temporary file beside the target, flushes
    // it and renames it over the target in one step, so the old file stays
    // whole until the new one is, whatever fails or stops the program on
    // the way.
    const std::string target(name);
    if (platform::DosReplaceFile(target.c_str(), bytes, size, temp_name) == platform::kDosOk) {
        return SaveResult::Saved;
    }
    // The target was writable but nothing could be created beside it (a
    // directory that refuses new files): the file cannot be written at all.
    return platform::DosReplaceCouldNotCreate() ? SaveResult::CannotCreate
                                                : SaveResult::WriteFailed;
}

void RemoveStaleFile(std::string_view name) {
    platform::DosRemoveStaleFile(std::string(name).c_str());
}

void RemoveStaleTemporaries(std::string_view target) {
    platform::DosRemoveStaleTemporaries(std::string(target).c_str());
}

}  // namespace storage
