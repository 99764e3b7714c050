// The VGA DAC (ports 3C7h, 3C8h, 3C9h): 256 entries of three 6-bit values.
// It starts as the standard VGA default 256-colour palette and is reloaded
// with it by every BIOS or VBE mode set.
#pragma once

#include <cstdint>

namespace platform {

void DacWriteIndex(uint8_t index);  // port 3C8h
void DacWriteData(uint8_t value);   // port 3C9h: R, G, B, then the next entry
void DacReadIndex(uint8_t index);   // port 3C7h
uint8_t DacReadData();              // port 3C9h read

// The 768 six-bit values (R, G, B per entry).
const uint8_t* DacTable();
// Bumped by every write, so a host knows the colours changed.
uint64_t DacGeneration();

// Loads the default palette (a mode set does this); the port indices stay.
void DacLoadDefault();
// The power-on state: default palette, both indices 0.
void DacReset();
// The standard VGA default palette, 768 six-bit values.
const uint8_t* VgaDefaultPalette();

}  // namespace platform
