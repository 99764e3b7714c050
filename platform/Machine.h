// The whole emulated machine: one call puts every service into its power-on
// state, so each test and each run starts from a known machine. The host
// fills the options from its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DriveMapping {
    char letter = 'C';
    std::string host_directory;
};

struct MachineOptions {
    std::string adapter = "vbe3";        // VideoBios.h profile name (--adapter)
    bool mouse_present = true;           // false: int 33h vector empty (--no-mouse)
    size_t heap_bytes = 4u << 20;        // --heap-kb
    int floppy_drives = 0;               // equipment word (--floppies)
    std::vector<DriveMapping> drives;    // --drive X=DIR, added to the defaults
    bool portable = false;               // --portable: bare names in the current directory
    size_t xms_kb = 16384;               // --xms-kb
    bool xms_present = true;             // false: no XMS driver (--no-xms)
    std::string host_current_directory;  // empty: the process's own
};

// Resets, in this order: conventional memory and the interrupt vectors, the
// adapter (text mode 3, VRAM, counters), the DAC, the mouse driver, the
// keyboard, the heap, DOS (parameters, exit chain), the file system and XMS;
// the clock's alarm is cleared.
// The host hooks and the poll count are the host's and stay. Returns false
// (and changes nothing) when the adapter name is unknown. Every run and
// every test starts with it.
bool MachineReset(const MachineOptions& options);
const MachineOptions& CurrentMachineOptions();

}  // namespace platform
