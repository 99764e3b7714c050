// Extended-memory blocks for bulky data (saved window backgrounds, the text
// table): allocate so many KB and get a handle, store bytes into the block at
// an offset, fetch them back, free the block. With an XMS driver that has
// free memory the calls go to it; otherwise every block is a swap file
// "<number>.$$$": a bare name, which the platform keeps in a private
// directory of the run, or with --portable a file in the start-up
// directory. Callers cannot tell the two apart except by speed and the
// free space reported.
//
// Every operation reports only through XmsError (0 = success). Moves are of
// even length: a store or fetch of an odd length moves one byte more, so
// callers keep buffers one byte larger than their data.
#pragma once

#include <cstdint>

#include "common/ShortText.h"
#include "platform/XmsDriver.h"

namespace storage {

using XmsHandle = uint16_t;

// XmsError codes.
inline constexpr uint8_t kXmsOk = 0x00;
inline constexpr uint8_t kXmsNotImplemented = 0x80;
inline constexpr uint8_t kXmsNoMemory = 0xA0;
inline constexpr uint8_t kXmsNoHandles = 0xA1;
inline constexpr uint8_t kXmsInvalidLength = 0xA7;
inline constexpr uint8_t kXmsNoDriver = 0xC0;
inline constexpr uint8_t kXmsSwapFileFailed = 0xC1;

// One record per allocated block, newest first.
struct XmsHandleRecord {
    XmsHandle handle = 0;
    XmsHandleRecord* next = nullptr;
};

struct XmsState {
    uint8_t error = 0;                                      // XmsError
    platform::XmsControlFunction driver_entry = nullptr;    // DriverEntry
    uint16_t swap_counter = 0;                              // SwapCounter
    XmsHandleRecord* handle_list = nullptr;                 // XmsHandleList
    uint8_t move_descriptor[platform::kXmsMoveBytes] = {};  // XmsMoveDescriptor
    common::ShortText swap_directory;  // SwapDirectory, at most 79 characters; "" = private
    bool exit_routine_installed = false;
};

// The error code of the last driver call; callers test it after XmsAlloc,
// XmsStore and XmsLargestFree.
uint8_t& XmsError();

// Restores the unit's initial state (no driver chosen, no blocks). Blocks of
// an earlier run are forgotten, not freed.
void XmsInit();
// Start-up: empties the handle list, installs XmsExitHandler in the exit
// chain and runs XmsDetect.
void XmsStartup();
// Chooses XMS mode (a driver with free memory) or swap-file mode.
void XmsDetect();

uint16_t XmsLargestFree();  // KB; in swap-file mode the drive's free space, capped
uint16_t XmsTotalFree();
void XmsAlloc(XmsHandle& handle, uint16_t size_kb);
void XmsFree(XmsHandle handle);
void XmsStore(XmsHandle handle, uint32_t offset, const void* source, uint16_t length);
void XmsFetch(void* destination, XmsHandle handle, uint32_t offset, uint16_t length);
void XmsMove();  // function 0Bh with the move descriptor

// The driver that keeps each block in a swap file; same calling shape as
// the XMS driver.
void SwapFileDriver(platform::XmsRegisters* registers);
// Frees every block still allocated; runs at the end of the program.
void XmsExitHandler();

// True when the blocks live in swap files.
bool XmsSwapMode();
const XmsState& XmsInspect();

}  // namespace storage
