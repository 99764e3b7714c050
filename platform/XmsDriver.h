// The XMS 3.0 driver behind the multiplex interrupt 2Fh, over plain memory
// of --xms-kb KB; --no-xms removes it.
//   2Fh AX=4300h  installation check: AL = 80h when a driver is installed
//   2Fh AX=4310h  ES:BX = the driver's control function
// The control function, called with AH = function:
//   08h  query free: AX = largest free block in KB, DX = total free KB
//   09h  allocate DX KB: AX = 1 and DX = handle on success
//   0Ah  free handle DX
//   0Bh  move: DS:SI = the 16-byte move structure (length, source handle,
//        source offset, destination handle, destination offset; handle 0
//        means a real-mode segment:offset address in conventional memory)
// Every function returns AX = 1 on success, else AX = 0 and an error code in
// BL: 80h not implemented, A0h no memory, A1h no handles, A2h invalid handle,
// A3h/A5h invalid source/destination handle, A4h/A6h invalid source/
// destination offset, A7h invalid length (odd, or beyond the block).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct MachineOptions;

// The registers of one call of the control function.
struct XmsRegisters {
    uint8_t ah = 0;                  // function
    uint16_t dx = 0;                 // size in KB or handle; result word
    const uint8_t* ds_si = nullptr;  // the move structure
    uint16_t ax = 0;                 // result word
    uint8_t bl = 0;                  // error byte (the caller clears it)
};
using XmsControlFunction = void (*)(XmsRegisters* registers);

// The XMS move structure, 16 bytes little-endian.
inline constexpr size_t kXmsMoveBytes = 16;

uint8_t XmsInstallationCheck();          // 4300h: AL
XmsControlFunction XmsGetDriverEntry();  // 4310h: null when absent

// Conventional memory addresses for handle 0 moves. A program buffer gets a
// real-mode segment:offset address; the driver resolves it. The address stays
// valid for the next moves (a small ring of recent buffers).
uint32_t RealAddressOf(void* buffer);
uint8_t* ResolveRealAddress(uint32_t address);  // null for an unknown address

void XmsReset(const MachineOptions& options);

// Tests and the host: what the driver holds.
struct XmsDriverState {
    bool present = true;
    size_t total_kb = 0;
    size_t free_kb = 0;
    int handles_in_use = 0;
    uint64_t calls = 0;
};
XmsDriverState XmsInspect();

}  // namespace platform
