// The built-in adapter profiles (AdapterProfile, VideoBios.h), which make
// every path of the program reachable, and their virtual monitor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/VideoBios.h"

namespace platform {

// The built-in profiles: vbe3, vbe2, noddc, novesa, no101h, gran4k,
// splitwin, nowinfunc. Returns false for an unknown name.
bool AdapterByName(const char* name, AdapterProfile* out);
// The 128-byte EDID 1.3 block of the built-in profiles' virtual monitor.
std::vector<uint8_t> VirtualMonitorEdid();

}  // namespace platform
