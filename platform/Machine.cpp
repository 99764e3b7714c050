// The machine's power-on sequence. Conventional memory comes first because
// the adapter writes its mode list there and the mouse driver its vector.
#include "platform/Machine.h"

#include "platform/AdapterProfiles.h"
#include "platform/Dac.h"
#include "platform/Dos.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/MouseDriver.h"
#include "platform/RealMemory.h"
#include "platform/VideoBios.h"
#include "platform/XmsDriver.h"

namespace platform {
namespace {

MachineOptions current_options;

}  // namespace

bool MachineReset(const MachineOptions& options) {
    AdapterProfile adapter;
    if (!AdapterByName(options.adapter.c_str(), &adapter)) return false;
    current_options = options;
    RealMemoryReset();
    SelectAdapter(adapter);
    DacReset();
    MouseDriverReset(options.mouse_present);
    KeyboardReset();
    HeapReset(options.heap_bytes);
    DosReset();
    DosFilesReset(options);
    XmsReset(options);
    // The alarm is the program's, not the host's: a machine starts without.
    ClearClockAlarm();
    return true;
}

const MachineOptions& CurrentMachineOptions() { return current_options; }

}  // namespace platform
