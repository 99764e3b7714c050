// The VGA DAC.
//   3C8h write  index of the entry the next 3C9h writes go to
//   3C7h write  index of the entry the next 3C9h reads come from
//   3C9h        red, green, blue of the entry, then on to the next entry
//               (after 255 comes 0); only the low 6 bits of a value count
// Writing an index restarts the component sequence at red. The program only
// writes (a palette upload is index 0 followed by 768 bytes); reading is here
// for tests and for completeness.
#include "platform/Dac.h"

#include <array>

namespace platform {
namespace {

// The default palette of VGA mode 13h, which the BIOS also loads for the
// VBE 256-colour modes: the 16 EGA colours, a 16-step grey ramp, then nine
// rings of 24 hues (three saturations at each of three intensities), and 8
// black entries. Each ring runs blue, magenta, red, yellow, green, cyan and
// back, stepping one component through the ring's five levels at a time.
constexpr std::array<uint8_t, 768> BuildDefaultPalette() {
    std::array<uint8_t, 768> p{};
    constexpr uint8_t kEga[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    constexpr uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    constexpr uint8_t kLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    // Level index of red, green and blue for each of the 24 ring positions.
    constexpr uint8_t kRing[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) p[i * 3 + c] = kEga[i][c];
        for (int c = 0; c < 3; ++c) p[(16 + i) * 3 + c] = kGrey[i];
    }
    for (int block = 0; block < 9; ++block) {
        for (int h = 0; h < 24; ++h) {
            const int entry = 32 + block * 24 + h;
            for (int c = 0; c < 3; ++c) p[entry * 3 + c] = kLevels[block][kRing[h][c]];
        }
    }
    return p;  // 248..255 stay black
}

constexpr std::array<uint8_t, 768> kDefaultPalette = BuildDefaultPalette();

struct DacState {
    std::array<uint8_t, 768> table = kDefaultPalette;
    uint8_t write_index = 0, write_component = 0;
    uint8_t read_index = 0, read_component = 0;
    uint64_t generation = 0;
};
DacState dac;

}  // namespace

void DacWriteIndex(uint8_t index) {
    dac.write_index = index;
    dac.write_component = 0;
}

void DacWriteData(uint8_t value) {
    dac.table[dac.write_index * 3 + dac.write_component] = value & 0x3F;
    ++dac.generation;
    if (++dac.write_component == 3) {
        dac.write_component = 0;
        ++dac.write_index;  // wraps from 255 to 0
    }
}

void DacReadIndex(uint8_t index) {
    dac.read_index = index;
    dac.read_component = 0;
}

uint8_t DacReadData() {
    const uint8_t value = dac.table[dac.read_index * 3 + dac.read_component];
    if (++dac.read_component == 3) {
        dac.read_component = 0;
        ++dac.read_index;
    }
    return value;
}

const uint8_t* DacTable() { return dac.table.data(); }
uint64_t DacGeneration() { return dac.generation; }

void DacLoadDefault() {
    dac.table = kDefaultPalette;
    ++dac.generation;
}

void DacReset() {
    DacLoadDefault();
    DacWriteIndex(0);
    DacReadIndex(0);
}

const uint8_t* VgaDefaultPalette() { return kDefaultPalette.data(); }

}  // namespace platform
