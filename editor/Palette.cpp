// Palette files and the colour commands.
#include "editor/Palette.h"

#include <algorithm>

#include "display/Display.h"
#include "display/Raster.h"
#include "editor/Grid.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Dac.h"
#include "storage/Files.h"
#include "storage/ReadSource.h"
#include "toolkit/ColourBox.h"
#include "toolkit/FileDialog.h"

namespace editor {

using platform::operator""_cp852;

namespace {

// The whole record or nothing; the file's error stays for the caller.
template <typename Source>
bool ReadPaletteFrom(Palette& palette, Source& source) {
    // Shared by the file and the memory reader, so both ask for the same number of bytes.
    return source.Read(palette.data(), uint16_t(palette.size()));
}

}  // namespace

bool ReadPaletteFile(Palette& palette, std::string_view fileName) {
    storage::FileVar file;
    storage::AssignFile(file, fileName, storage::FileKind::Byte);
    storage::ResetFile(file);
    storage::FileSource source{file};
    ReadPaletteFrom(palette, source);
    storage::CloseFile(file);
    // The read's own result is dropped above; success is judged by the file's error code, asked
    // for only after the close so that the file is closed on failure too.
    return storage::IoResult(file) == 0;
}

bool ReadPaletteBytes(Palette& palette, const uint8_t* bytes, size_t size) {
    storage::ByteSource source{bytes, size};
    return ReadPaletteFrom(palette, source);
}

void UploadPalette(const Palette& palette) {
    // The index is set once: as on the VGA DAC, it advances by itself after each three data
    // writes, so the bytes must follow in palette order without a gap.
    platform::DacWriteIndex(0);
    for (const uint8_t value : palette) platform::DacWriteData(value);
}

Palette AdapterPalette() {
    Palette palette;
    // Takes the colours in force now, whichever palette was loaded before.
    std::copy_n(platform::DacTable(), palette.size(), palette.begin());
    return palette;
}

void LoadPalette(std::string_view fileName) {
    common::ShortText name(fileName);
    if (name.empty()) name = toolkit::SelectFile("Paleta", "", "*.PAL", false);
    // Still empty here means that the dialog gave no name either; the colours stay.
    if (name.empty()) return;
    Palette palette;
    // Uploads only after a complete read, so a failed one leaves the adapter's colours as they
    // were.
    if (ReadPaletteFile(palette, name)) UploadPalette(palette);
}

void ChoosePenColour() {
    PenColour() = toolkit::ChooseColour("Barva pro kreslení:"_cp852, PenColour());
}

void ChooseBackgroundColour() {
    BackgroundColour() = toolkit::ChooseColour("Barva pozadí:"_cp852, BackgroundColour());
    input::HidePointer();
    // Wipes the lines, marker and cells together, hence the full redraw below. The new colour must
    // already be stored, as DrawCells reads it for the empty cells.
    display::FillBoxRaw(0, 0, 479, 479, BackgroundColour());
    DrawGridLines();
    DrawCells();
    DrawPreview();
}

}  // namespace editor
