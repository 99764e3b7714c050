// Cursor files: the name, the load that centres a stored cursor, and the
// save that trims the drawing to its bounding box.
//
// Every read and write moves an exact byte count through the runtime's
// file routines, which keep a failed operation's error and do nothing
// further until IoResult takes it; the commands take it at the points where
// they can tell the user.
#include "editor/CursorFiles.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "display/Text.h"
#include "editor/Grid.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "storage/ReadSource.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr int16_t kNameFieldX = 486;
constexpr int16_t kNameFieldY = 60;
constexpr uint8_t kNameColour = 2;
constexpr uint8_t kNameBackColour = 0;

void ShowMessageWithName(std::string_view before, std::string_view after) {
    common::ShortText text(before);
    text.Append(CursorFileName());
    text.Append(after);
    toolkit::ShowMessage(text);
}

// Whether the target can be written: a file that is there must open for
// writing (a directory or a read-only file does not), and a file that is
// not there is simply new. Any other answer (no such directory, no such
// drive) means the file cannot be created.
bool TargetWritable(std::string_view name, bool* exists) {
    storage::FileVar probe;
    storage::AssignFile(probe, name, storage::FileKind::Byte);
    storage::ResetFile(probe, platform::DosOpenMode::Write);
    const uint16_t error = storage::IoResult(probe);
    *exists = error == 0;
    if (error == 0) {
        storage::CloseFile(probe);
        storage::IoResult(probe);
    }
    return error == 0 || error == platform::kDosFileNotFound;
}

// The file's bytes: the header, then the rows of the box.
std::vector<uint8_t> CursorBytes(const CellBox& box) {
    const Grid& grid = CursorGrid();
    const auto w = uint8_t(box.right - box.left + 1);
    const auto h = uint8_t(box.bottom - box.top + 1);
    std::vector<uint8_t> bytes = {w, h, uint8_t(int8_t(HotSpot().x - box.left)),
                                  uint8_t(int8_t(HotSpot().y - box.top))};
    for (int r = box.top; r <= box.bottom; ++r) {
        const uint8_t* row = grid.data() + r * kGridCells + box.left;
        bytes.insert(bytes.end(), row, row + w);
    }
    return bytes;
}

void SaveDrawing() {
    CellBox box;
    if (!FindDrawnCells(CursorGrid(), &box)) {
        toolkit::ShowMessage("Kreslicí plocha je prázdná, není co ukládat."_cp852);
        return;
    }
    bool target_exists = false;
    if (!TargetWritable(CursorFileName(), &target_exists)) {
        ShowMessageWithName("Soubor "_cp852, " nejde otevřít pro zápis."_cp852);
        return;
    }
    // The platform's replacement writes the temporary file beside the
    // target, flushes it and renames it over the target in one step, so the
    // old file stays whole until the new one is, whatever fails or stops
    // the program on the way.
    const std::vector<uint8_t> bytes = CursorBytes(box);
    const std::string name(CursorFileName().view());
    if (platform::DosReplaceFile(name.c_str(), bytes.data(), uint32_t(bytes.size()),
                                 kSaveTempName) == platform::kDosOk) {
        return;
    }
    // The target was writable but nothing could be created beside it (a
    // directory that refuses new files): the file cannot be written at all.
    if (platform::DosReplaceCouldNotCreate()) {
        ShowMessageWithName("Soubor "_cp852, " nejde otevřít pro zápis."_cp852);
    } else {
        ShowMessageWithName("Chyba při zápisu do souboru "_cp852, "");
    }
}

// The load's reader, over an open file or over bytes (storage/ReadSource.h).
// A byte that is not there reads as 0.
template <typename Source>
void ReadCursorFileFrom(Source& source, CursorFileLoad& load) {
    auto read_byte = [&](uint8_t* value) {
        if (source.Read(value, 1)) return true;
        *value = 0;
        return false;
    };
    uint8_t w = 0, h = 0;
    const bool header_read = read_byte(&w) && read_byte(&h);
    load.width = w;
    load.height = h;
    if (!header_read || w == 0 || w > kGridCells || h == 0 || h > kGridCells) {
        load.size_invalid = true;
        return;
    }
    const int ox = (kGridCells - w) / 2;
    const int oy = (kGridCells - h) / 2;

    uint8_t stored_x = 0, stored_y = 0;
    const bool hot_read = read_byte(&stored_x) && read_byte(&stored_y);
    const int x = int8_t(stored_x) + ox;
    const int y = int8_t(stored_y) + oy;
    load.hot_spot_moved = !hot_read || x < 0 || x >= kGridCells || y < 0 || y >= kGridCells;
    load.hot_spot = load.hot_spot_moved ? HotSpotPoint{int8_t(ox), int8_t(oy)}
                                        : HotSpotPoint{int8_t(x), int8_t(y)};

    // A short row keeps the bytes it did get, as the file routines do.
    for (int i = 0; i < h && !load.pixels_short; ++i) {
        load.pixels_short = !source.Read(load.grid.data() + (oy + i) * kGridCells + ox, w);
    }
}

void ShowLoadMessages(const CursorFileLoad& load) {
    if (load.size_invalid) {
        common::ShortText text("Neplatné rozměry kurzoru:|šířka="_cp852);
        text.Append(common::IntToText(load.width));
        text.Append(", výška="_cp852);
        text.Append(common::IntToText(load.height));
        toolkit::ShowMessage(text);
        return;
    }
    if (load.hot_spot_moved) {
        toolkit::ShowMessage(
            "Souřadnice aktivního bodu vycházejí mimo kreslicí plochu. Přesouvám je do levého "
            "horního rohu kurzoru (0,0)."_cp852);
    }
    if (load.pixels_short) {
        toolkit::ShowMessage("Chyba při načítání obrazových dat ze souboru."_cp852);
    }
}

}  // namespace

void RemoveSaveLeftovers(std::string_view beside) {
    const size_t last = beside.find_last_of("\\:");
    const std::string_view directory =
        last == std::string_view::npos ? std::string_view() : beside.substr(0, last + 1);
    for (const char* leftover : {kSaveTempName, kSaveBackupName}) {
        common::ShortText name(directory);
        name.Append(leftover);
        storage::FileVar file;
        storage::AssignFile(file, name, storage::FileKind::Byte);
        storage::EraseFile(file);
        storage::IoResult(file);
    }
}

CursorFileLoad DecodeCursorFile(const uint8_t* bytes, size_t size) {
    CursorFileLoad load;
    storage::ByteSource source{bytes, size};
    ReadCursorFileFrom(source, load);
    return load;
}

void ChooseCursorFile(bool forSaving) {
    const common::ShortText chosen =
        toolkit::SelectFile("Soubor s kurzorem", CursorFileName(), "*.KUR", forSaving);
    if (chosen.empty()) return;
    CursorFileName() = chosen;
    ShowFileName();
}

void ShowFileName() {
    common::ShortText text = common::ShortenPath(CursorFileName(), 19, 0, 12);
    text.Append("           ");  // wide enough to clear a longer name shown before
    const bool shown = input::PointerShown();
    if (shown) input::HidePointer();
    display::DrawTextField(kNameFieldX, kNameFieldY, kNameColour, kNameBackColour, text);
    if (shown) input::ShowPointer();
}

void LoadCursorFile() {
    if (CursorFileName().empty()) ChooseCursorFile(false);
    if (CursorFileName().empty()) return;

    HotSpot() = HotSpotPoint{};
    CursorGrid().fill(0);
    storage::FileVar file;
    storage::AssignFile(file, CursorFileName(), storage::FileKind::Byte);
    storage::ResetFile(file);
    if (storage::IoResult(file) != 0) {
        ShowMessageWithName("Soubor "_cp852, " neexistuje nebo nejde otevřít."_cp852);
    } else {
        CursorFileLoad load;
        storage::FileSource source{file};
        ReadCursorFileFrom(source, load);
        source.Finish();
        storage::CloseFile(file);
        storage::IoResult(file);
        CursorGrid() = load.grid;
        HotSpot() = load.hot_spot;
        ShowLoadMessages(load);
    }
    DrawCells();
    DrawGridLines();
    DrawPreview();
}

void SaveCursorFile() {
    if (CursorFileName().empty()) ChooseCursorFile(true);
    if (CursorFileName().empty()) return;
    input::HidePointer();
    SaveDrawing();
    input::ShowPointer();
}

}  // namespace editor
