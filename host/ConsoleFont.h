// The 8 x 16 console font the hosts draw the text screen with: 256 glyphs in
// code page 852 order, 16 rows each, the leftmost pixel in bit 7. Generated
// at build time from the VGA console font of Debian's console font
// collection.
#pragma once

#include <cstdint>

namespace host {
extern const uint8_t kConsoleFont16[256 * 16];
}  // namespace host
