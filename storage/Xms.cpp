// Extended memory with the swap-file fallback. Every operation goes through
// one driver entry with the XMS calling shape (function, a size or handle
// word, the move descriptor; results in two words and an error byte), which
// is either the XMS driver's control function or SwapFileDriver. The client
// clears the error byte before each call and copies it into XmsError after;
// a call succeeded exactly when the byte is still 0.

#include "storage/Xms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/Dos.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"

namespace storage {

namespace {

XmsState state;

constexpr uint8_t kQueryFree = 0x08, kAllocate = 0x09, kFreeBlock = 0x0A, kMoveBlock = 0x0B;

struct DriverResult {
    uint16_t first = 0, second = 0;
};

DriverResult CallDriver(uint8_t function, uint16_t dx) {
    platform::XmsRegisters registers;
    registers.ah = function;
    registers.dx = dx;
    registers.ds_si = state.move_descriptor;
    registers.bl = 0;
    state.driver_entry(&registers);
    state.error = registers.bl;
    return {registers.ax, registers.dx};
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void FillDescriptor(uint32_t length, uint16_t source_handle, uint32_t source_offset,
                    uint16_t destination_handle, uint32_t destination_offset) {
    Put32(state.move_descriptor, length);
    Put16(state.move_descriptor + 4, source_handle);
    Put32(state.move_descriptor + 6, source_offset);
    Put16(state.move_descriptor + 10, destination_handle);
    Put32(state.move_descriptor + 12, destination_offset);
}

std::string SwapFileName(uint16_t number) {
    return std::string(state.swap_directory.view()) + std::to_string(number) + ".$$$";
}

// Store or fetch through one swap file: open, seek, one write or read,
// close. Any failure is C1h; a fetch that ends early keeps what was read.
uint8_t SwapMove(uint16_t number, uint32_t offset, uint8_t* memory, uint32_t length, bool store) {
    if (!memory) return kXmsSwapFileFailed;
    uint16_t handle = 0;
    const std::string name = SwapFileName(number);
    if (platform::DosOpenScratch(name.c_str(), &handle) != platform::kDosOk) {
        return kXmsSwapFileFailed;
    }
    uint8_t error = 0;
    uint32_t position = 0;
    if (platform::DosSeek(handle, platform::DosSeekOrigin::Start, int32_t(offset), &position) !=
            platform::kDosOk ||
        position != offset) {
        error = kXmsSwapFileFailed;
    }
    // Lengths are even and at most 65534 (the client's 16-bit word), so one
    // DOS call moves them; longer lengths go in pieces all the same.
    uint32_t moved = 0;
    while (error == 0 && moved < length) {
        const uint16_t piece = uint16_t(std::min<uint32_t>(length - moved, 0xFFFE));
        uint16_t done = 0;
        const uint16_t result = store ? platform::DosWrite(handle, memory + moved, piece, &done)
                                      : platform::DosRead(handle, memory + moved, piece, &done);
        if (result != platform::kDosOk || done != piece) error = kXmsSwapFileFailed;
        moved += done;
    }
    if (platform::DosClose(handle) != platform::kDosOk) error = kXmsSwapFileFailed;
    return error;
}

}  // namespace

uint8_t& XmsError() { return state.error; }

void XmsInit() {
    const bool installed = state.exit_routine_installed;
    state = XmsState();
    state.exit_routine_installed = installed;
}

void XmsStartup() {
    state.handle_list = nullptr;
    // The platform's exit chain runs the routines in reverse order of
    // installation and goes on with the one installed before this, which is
    // the chaining a runtime exit routine does by hand.
    platform::DosAddExitRoutine(XmsExitHandler);
    state.exit_routine_installed = true;
    XmsDetect();
}

void XmsDetect() {
    state.error = kXmsNoDriver;
    state.swap_counter = 0;
    if (platform::XmsInstallationCheck() == 0x80) {
        state.driver_entry = platform::XmsGetDriverEntry();
        if (state.driver_entry && XmsLargestFree() != 0 && XmsTotalFree() != 0) {
            state.error = kXmsOk;
            return;
        }
    }
    state.driver_entry = SwapFileDriver;
    // The platform keeps bare swap-file names in a private directory of the
    // run, where nobody else sees them and a kill leaves nothing in the
    // user's directory; only --portable puts them where the run started.
    if (platform::DosPrivateSwapFiles()) {
        state.swap_directory.Clear();
        return;
    }
    std::string directory;
    const uint8_t drive = platform::DosGetCurrentDrive();
    platform::DosGetCurrentDirectory(0, &directory);
    std::string path = std::string(1, char('A' + drive)) + ":\\" + directory;
    if (path.size() > 79) path.resize(79);
    if (path.back() != '\\') path += '\\';
    state.swap_directory.Assign(path);
}

uint16_t XmsLargestFree() { return CallDriver(kQueryFree, 0).first; }

uint16_t XmsTotalFree() { return CallDriver(kQueryFree, 0).second; }

void XmsAlloc(XmsHandle& handle, uint16_t size_kb) {
    handle = CallDriver(kAllocate, size_kb).second;
    if (state.error != kXmsOk) return;
    // A block the list cannot record would never be freed at exit, so it is
    // given back at once and the allocation counts as failed.
    void* record = platform::HeapMaxAvail() >= sizeof(XmsHandleRecord)
                       ? platform::HeapAlloc(sizeof(XmsHandleRecord))
                       : nullptr;
    if (!record) {
        CallDriver(kFreeBlock, handle);
        state.error = kXmsNoMemory;
        return;
    }
    auto* entry = new (record) XmsHandleRecord{handle, state.handle_list};
    state.handle_list = entry;
}

void XmsFree(XmsHandle handle) {
    CallDriver(kFreeBlock, handle);
    if (state.error != kXmsOk) return;
    for (XmsHandleRecord** link = &state.handle_list; *link; link = &(*link)->next) {
        if ((*link)->handle != handle) continue;
        XmsHandleRecord* gone = *link;
        *link = gone->next;
        platform::HeapFree(gone, sizeof(XmsHandleRecord));
        return;
    }
}

void XmsStore(XmsHandle handle, uint32_t offset, const void* source, uint16_t length) {
    const uint32_t even = (uint32_t(length) + 1) & ~1u;
    FillDescriptor(even, 0, platform::RealAddressOf(const_cast<void*>(source)), handle, offset);
    XmsMove();
}

void XmsFetch(void* destination, XmsHandle handle, uint32_t offset, uint16_t length) {
    if (!destination) return;
    const uint32_t even = (uint32_t(length) + 1) & ~1u;
    FillDescriptor(even, handle, offset, 0, platform::RealAddressOf(destination));
    XmsMove();
}

void XmsMove() { CallDriver(kMoveBlock, 0); }

namespace {

// The free disk space of the current drive in KB, as the largest and the
// total free block.
void SwapQueryFree(platform::XmsRegisters* r) {
    const platform::DosFreeSpace space = platform::DosGetFreeSpace(0);
    if (space.sectors_per_cluster == 0xFFFF) {
        r->ax = r->dx = 0;
        r->bl = kXmsSwapFileFailed;
        return;
    }
    const uint64_t bytes =
        uint64_t(space.sectors_per_cluster) * space.free_clusters * space.bytes_per_sector;
    const uint16_t kb = uint16_t(std::min<uint64_t>(bytes >> 10, 65535));
    r->ax = r->dx = kb;
}

// A block is a new, empty swap file numbered by the counter.
void SwapAllocate(platform::XmsRegisters* r) {
    // A swap file is made new, never through a link or over an existing
    // file; a name that is taken (a killed run's swap file where --portable
    // keeps them, or another user's link) is passed over for the next.
    uint16_t created = platform::kDosFileExists;
    uint16_t handle = 0;
    for (int tries = 0; tries < 64 && created == platform::kDosFileExists; ++tries) {
        if (state.swap_counter == 65535) {
            r->bl = kXmsNoHandles;
            return;
        }
        ++state.swap_counter;
        created = platform::DosCreateNew(SwapFileName(state.swap_counter).c_str(), 0, &handle);
    }
    if (created == platform::kDosOk) {
        if (platform::DosClose(handle) != platform::kDosOk) r->bl = kXmsSwapFileFailed;
    } else {
        r->bl = kXmsSwapFileFailed;
    }
    r->ax = r->bl == 0 ? 1 : 0;
    r->dx = state.swap_counter;
}

// A move between conventional memory and a swap file, as the move
// descriptor at DS:SI gives it.
void SwapMoveBlock(platform::XmsRegisters* r) {
    const uint8_t* m = r->ds_si;
    const uint32_t length = Get32(m);
    if (length & 1) {
        r->bl = kXmsInvalidLength;
        return;
    }
    const uint16_t source_handle = Get16(m + 4), destination_handle = Get16(m + 10);
    const uint32_t source_offset = Get32(m + 6), destination_offset = Get32(m + 12);
    // A move of nothing touches no file: a write of zero bytes would cut
    // the file short at the offset.
    if (length == 0) return;
    if (source_handle == 0) {
        r->bl = SwapMove(destination_handle, destination_offset,
                         platform::ResolveRealAddress(source_offset), length, true);
    } else if (destination_handle == 0) {
        r->bl = SwapMove(source_handle, source_offset,
                         platform::ResolveRealAddress(destination_offset), length, false);
    }
}

}  // namespace

void SwapFileDriver(platform::XmsRegisters* r) {
    r->bl = 0;
    switch (r->ah) {
        case kQueryFree:
            SwapQueryFree(r);
            return;
        case kAllocate:
            SwapAllocate(r);
            return;
        case kFreeBlock: {
            const std::string name = SwapFileName(r->dx);
            r->bl = platform::DosDelete(name.c_str()) == platform::kDosOk ? 0 : kXmsSwapFileFailed;
            return;
        }
        case kMoveBlock:
            SwapMoveBlock(r);
            return;
        default:
            r->bl = kXmsNotImplemented;
            return;
    }
}

void XmsExitHandler() {
    state.error = kXmsOk;
    while (state.handle_list && state.error == kXmsOk) XmsFree(state.handle_list->handle);
}

bool XmsSwapMode() { return state.driver_entry == SwapFileDriver; }

const XmsState& XmsInspect() { return state; }

}  // namespace storage
