// Colours: palette files (.PAL) loaded into the adapter's colour table, and
// the choice of the pen and background colours.
//
// A palette file holds the 256 colour entries from offset 0, three bytes
// each (red, green, blue, 0..63 meaningful), 768 bytes with no header;
// bytes after them are ignored and a shorter file is no palette. A loaded
// palette recolours the whole screen at once, dialogs included, and lasts
// until the next one or the end of the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace editor {

inline constexpr size_t kPaletteBytes = 768;
using Palette = std::array<uint8_t, kPaletteBytes>;

// True when the file's first 768 bytes were read (and the file closed)
// without error; the buffer's contents mean nothing otherwise.
bool ReadPaletteFile(Palette& palette, std::string_view fileName);
// The same reader over bytes in memory: true when they hold the 768.
bool ReadPaletteBytes(Palette& palette, const uint8_t* bytes, size_t size);
// All 256 entries into the DAC, from entry 0.
void UploadPalette(const Palette& palette);
// The DAC's 256 entries as they are now: the colours a cursor file of
// another system is matched against and written in.
Palette AdapterPalette();
// The palette command: an empty name asks for a file. A file that cannot be
// read as a palette changes nothing and is not reported.
void LoadPalette(std::string_view fileName);
// The b key: the pen colour from the colour box; nothing is redrawn.
void ChoosePenColour();
// The p key: the background colour from the colour box, then the grid, its
// cells and the preview repainted, whether or not the colour changed.
void ChooseBackgroundColour();

}  // namespace editor
