// Cursor files: the name, the load that centres a stored cursor, and the
// save that trims the drawing to its bounding box.
//
// The file's bytes are read and written whole through storage/; what they
// mean is the formats library's, and the load's rules (the size, the hot
// spot, the pixels that are there) are applied here to what it reads.
#include "editor/CursorFiles.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "display/Text.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "editor/Palette.h"
#include "formats/Formats.h"
#include "formats/Kur.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "storage/Files.h"
#include "storage/WholeFiles.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr uint32_t kKurReadBytes = formats::kKurHeaderBytes + 255 * 255;
// No cursor file comes near this (the conversion's limit too).
constexpr uint32_t kMaxImportBytes = 16 << 20;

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

bool SaveBytes(const formats::Bytes& bytes) {
    switch (storage::SaveWholeFile(CursorFileName(), bytes.data(), uint32_t(bytes.size()),
                                   kSaveTempName)) {
        case storage::SaveResult::Saved:
            return true;
        case storage::SaveResult::CannotCreate:
            ShowMessageWithName("Soubor "_cp852, " nejde otevřít pro zápis."_cp852);
            return false;
        case storage::SaveResult::WriteFailed:
            ShowMessageWithName("Chyba při zápisu do souboru "_cp852, "");
            return false;
    }
    return false;
}

// The drawn cells as the cursor F2 saves: the smallest rectangle that holds
// them, the hot spot relative to it.
formats::IndexedImage DrawnImage(const CellBox& box) {
    const Grid& grid = CursorGrid();
    formats::IndexedImage image;
    image.width = box.right - box.left + 1;
    image.height = box.bottom - box.top + 1;
    image.hot_x = HotSpot().x - box.left;
    image.hot_y = HotSpot().y - box.top;
    for (int r = box.top; r <= box.bottom; ++r) {
        const uint8_t* row = grid.data() + r * kGridCells + box.left;
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    return image;
}

bool SaveDrawing() {
    CellBox box;
    if (!FindDrawnCells(CursorGrid(), &box)) {
        toolkit::ShowMessage("Kreslicí plocha je prázdná, není co ukládat."_cp852);
        return false;
    }
    return SaveBytes(formats::ExportKur(DrawnImage(box)));
}

// The load's rules over what the file holds: a size of 1..48 each way, the
// image centred, a hot spot that leaves the grid moved to the image's
// top-left corner, and the pixels that are there kept.
CursorFileLoad LoadFromKur(const formats::KurContents& kur) {
    CursorFileLoad load;
    load.width = uint8_t(kur.width);
    load.height = uint8_t(kur.height);
    const int w = kur.width, h = kur.height;
    if (!kur.size_read || w == 0 || w > kGridCells || h == 0 || h > kGridCells) {
        load.size_invalid = true;
        return load;
    }
    const int ox = (kGridCells - w) / 2;
    const int oy = (kGridCells - h) / 2;
    const int x = kur.hot_x + ox;
    const int y = kur.hot_y + oy;
    load.hot_spot_moved =
        !kur.hot_spot_read || x < 0 || x >= kGridCells || y < 0 || y >= kGridCells;
    load.hot_spot = load.hot_spot_moved ? HotSpotPoint{int8_t(ox), int8_t(oy)}
                                        : HotSpotPoint{int8_t(x), int8_t(y)};
    // A short row keeps the bytes it did get.
    for (size_t i = 0; i < kur.pixels.size(); i += size_t(w)) {
        const size_t n = std::min(size_t(w), kur.pixels.size() - i);
        std::copy_n(kur.pixels.begin() + std::ptrdiff_t(i), n,
                    load.grid.begin() + (oy + int(i) / w) * kGridCells + ox);
    }
    load.pixels_short = !kur.PixelsWhole();
    return load;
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

// Every frame, cut to the cells any of them draws, with its delay.
bool SaveAnimation() {
    formats::Cursor cursor = DrawingFrames();
    if (!formats::TrimCursor(&cursor)) {
        toolkit::ShowMessage("Kreslicí plocha je prázdná, není co ukládat."_cp852);
        return false;
    }
    formats::Bytes bytes;
    std::string reason;
    if (!formats::Export(formats::Format::Ani, cursor, AdapterPalette(), &bytes, &reason)) {
        ShowMessageWithName("Chyba při zápisu do souboru "_cp852, "");
        return false;
    }
    return SaveBytes(bytes);
}

// The name F2 saves an imported still cursor under: its own with .KUR.
void NameAsKur() {
    const std::string_view name = CursorFileName().view();
    const size_t part = name.find_last_of("\\:");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || (part != std::string_view::npos && dot < part)) return;
    common::ShortText kur(name.substr(0, dot));
    kur.Append(".KUR");
    CursorFileName() = kur;
    ShowFileName();
}

// A cursor of another system (.ANI, .CUR, .ICO, PNG) imported as the
// conversion imports it, in the adapter's colours: every frame centred in
// the grid as a .KUR is, the hot spot moved to the image's corner when it
// leaves the grid.
void ImportCursorFile(formats::Format format, const std::vector<uint8_t>& bytes) {
    formats::Cursor cursor;
    std::string reason;
    if (!formats::Import(format, bytes, AdapterPalette(), std::nullopt, &cursor, &reason)) {
        ShowMessageWithName("Soubor "_cp852, " není kurzor, který umím načíst."_cp852);
        return;
    }
    const int ox = (kGridCells - cursor.width) / 2;
    const int oy = (kGridCells - cursor.height) / 2;
    std::vector<Grid> grids;
    std::vector<int> delays;
    for (const formats::CursorFrame& frame : cursor.frames) {
        Grid& grid = grids.emplace_back();
        grid.fill(0);
        for (int y = 0; y < cursor.height; ++y) {
            std::copy_n(frame.pixels.begin() + std::ptrdiff_t(y) * cursor.width, cursor.width,
                        grid.begin() + (oy + y) * kGridCells + ox);
        }
        delays.push_back(frame.delay_ms);
    }
    ReplaceFrames(grids, delays);
    const int x = cursor.hot_x + ox, y = cursor.hot_y + oy;
    if (x < 0 || x >= kGridCells || y < 0 || y >= kGridCells) {
        HotSpot() = HotSpotPoint{int8_t(ox), int8_t(oy)};
        CursorFileLoad moved;
        moved.hot_spot_moved = true;
        ShowLoadMessages(moved);
    } else {
        HotSpot() = HotSpotPoint{int8_t(x), int8_t(y)};
    }
    if (format != formats::Format::Ani) NameAsKur();
}

}  // namespace

void RemoveSaveLeftovers(std::string_view beside) {
    const size_t last = beside.find_last_of("\\:");
    const std::string_view directory =
        last == std::string_view::npos ? std::string_view() : beside.substr(0, last + 1);
    // Only what is provably a dead run's: another run's save under way
    // holds its temporary file locked.
    for (const char* leftover : {kSaveTempName, kSaveBackupName}) {
        common::ShortText name(directory);
        name.Append(leftover);
        storage::RemoveStaleFile(name.view());
    }
    if (last != std::string_view::npos && last + 1 < beside.size()) {
        storage::RemoveStaleTemporaries(beside);
    }
}

CursorFileLoad DecodeCursorFile(const uint8_t* bytes, size_t size) {
    return LoadFromKur(formats::ReadKur(formats::ByteView(bytes, size)));
}

void ChooseCursorFile(bool forSaving) {
    const common::ShortText chosen =
        toolkit::SelectFile("Soubor s kurzorem", CursorFileName(), "*.KUR,*.ANI", forSaving);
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
    ReplaceFrames({}, {});
    const std::optional<formats::Format> format = formats::FormatFromName(CursorFileName());
    // The editor's own files are read as far as the largest header can
    // name; the others whole, up to the size no cursor file comes near.
    const bool own = !format || *format == formats::Format::Kur;
    std::vector<uint8_t> bytes;
    bool longer = false;
    if (storage::ReadWholeFile(CursorFileName(), own ? kKurReadBytes : kMaxImportBytes, &bytes,
                               &longer) != 0) {
        ShowMessageWithName("Soubor "_cp852, " neexistuje nebo nejde otevřít."_cp852);
    } else if (own) {
        const CursorFileLoad load = DecodeCursorFile(bytes.data(), bytes.size());
        CursorGrid() = load.grid;
        HotSpot() = load.hot_spot;
        ShowLoadMessages(load);
    } else if (longer) {
        ShowMessageWithName("Soubor "_cp852, " není kurzor, který umím načíst."_cp852);
    } else {
        ImportCursorFile(*format, bytes);
    }
    DrawCells();
    DrawGridLines();
    DrawPreview();
    DrawFrameInfo();
}

bool SaveCursorFile() {
    if (CursorFileName().empty()) ChooseCursorFile(true);
    if (CursorFileName().empty()) return false;
    const bool animation = formats::FormatFromName(CursorFileName()) == formats::Format::Ani;
    if (!animation && FrameCount() > 1 &&
        !toolkit::AskQuestion(
            "Soubor .KUR pojme jen jeden snímek.|Uložit jen aktuální snímek?"_cp852)) {
        return false;
    }
    input::HidePointer();
    const bool saved = animation ? SaveAnimation() : SaveDrawing();
    input::ShowPointer();
    return saved;
}

}  // namespace editor
