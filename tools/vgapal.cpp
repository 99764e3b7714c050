// vgapal: writes the adapter's power-on palette as a palette file.
//
//   vgapal OUT.PAL
//
// The colours are the table the emulated DAC starts with and every mode set
// reloads (platform/Dac.cpp, where the table is built from its EGA colours,
// grey ramp and hue rings), so the file and the adapter cannot disagree. A
// palette file is the 256 entries of red, green and blue, six bits each, in
// index order, 768 bytes with no header.
#include <cstdio>

#include "platform/Dac.h"
#include "platform/HostFiles.h"

int main(int argc, char** argv) {
    platform::IgnoreFileSizeSignal();
    if (argc != 2) {
        std::fprintf(stderr, "usage: vgapal OUT.PAL\n");
        return 2;
    }
    if (platform::HostReplaceFile(argv[1], platform::VgaDefaultPalette(), 768) != 0) {
        std::fprintf(stderr, "vgapal: %s: cannot write the palette\n", argv[1]);
        return 1;
    }
    return 0;
}
