#include "editor/Export.h"

#include <algorithm>
#include <string>

#include "common/ShortText.h"
#include "editor/CursorFiles.h"
#include "editor/Grid.h"
#include "editor/Palette.h"
#include "formats/Formats.h"
#include "platform/Cp852.h"
#include "storage/Config.h"
#include "storage/ConfigIo.h"
#include "storage/WholeFiles.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr auto kShadowLabel = "Přidat vržený stín"_cp852;
constexpr auto kShadowHint =
    "Pod kresbu přidá měkký stín posunutý vpravo dolů, jako mají dnešní motivy kurzorů."_cp852;

// The choice of the shadow in force in this run; the settings keep it for
// the next one.
struct ExportState {
    bool shadow = false;
};
ExportState state;

// The export's section of the configuration file. Its one key is a
// one-byte bool, the width the boolean kind stores 0 or 1 into.
void ExportSettingsFile(bool* shadow, bool save) {
    static_assert(sizeof(bool) == 1);
    storage::ConfigFile file;
    storage::ConfigInit(file);
    storage::ConfigAddSection("[export]", file);
    storage::ConfigAddKey("stin", shadow, storage::CfgBool, file);
    const std::string_view name = storage::ConfigUnit().ConfigFileName.view();
    if (save) {
        storage::ConfigWrite(name, file);
    } else {
        storage::ConfigRead(name, file);
    }
    storage::ConfigFree(file);
}

// Where the name's last part begins: after its last "\" or ":".
size_t LastPartStart(std::string_view name) {
    const size_t last = name.find_last_of("\\:");
    return last == std::string_view::npos ? 0 : last + 1;
}

// The cursor file's name with .CUR in place of its extension.
common::ShortText InitialName() {
    const std::string_view name = CursorFileName().view();
    if (name.empty()) return {};
    const size_t dot = name.find_last_of('.');
    // A dot before the last part belongs to a directory. In "A.B\KUR" the dot is at 1 and the part
    // starts at 4, so nothing is cut and the name becomes "A.B\KUR.CUR".
    const bool has_extension = dot != std::string_view::npos && dot >= LastPartStart(name);
    common::ShortText initial(name.substr(0, has_extension ? dot : name.size()));
    initial.Append(".CUR");
    return initial;
}

bool FormatOfName(std::string_view name, formats::Format* format) {
    const std::optional<formats::Format> named = formats::FormatFromName(name);
    if (named != formats::Format::Cur && named != formats::Format::Png) return false;
    *format = *named;
    return true;
}

void ShowMessageWithName(std::string_view before, std::string_view name, std::string_view after) {
    common::ShortText text(before);
    text.Append(name);
    text.Append(after);
    toolkit::ShowMessage(text);
}

}  // namespace

void ExportInit() { state = ExportState{}; }

void ExportCursor() {
    formats::IndexedImage shape;
    shape.width = shape.height = kGridCells;
    shape.hot_x = HotSpot().x;
    shape.hot_y = HotSpot().y;
    shape.pixels.assign(CursorGrid().begin(), CursorGrid().end());
    if (!formats::TrimShape(&shape)) {
        toolkit::ShowMessage("Kreslicí plocha je prázdná, není co exportovat."_cp852);
        return;
    }
    // The settings have the last word where they hold the key; without
    // them the choice made earlier in this run stands.
    bool stored = state.shadow;
    ExportSettingsFile(&stored, false);
    toolkit::FileDialogOption shadow_option{kShadowLabel, kShadowHint, stored};
    const common::ShortText name =
        toolkit::SelectFile("Export kurzoru", InitialName(), "*.CUR,*.PNG", true, &shadow_option);
    if (name.empty()) return;
    // A name chosen is the choice made: it is kept, and written only when
    // it differs from what the settings hold.
    state.shadow = shadow_option.ticked;
    if (state.shadow != stored) ExportSettingsFile(&state.shadow, true);
    formats::Format format;
    if (!FormatOfName(name, &format)) {
        ShowMessageWithName("Soubor "_cp852, name,
                            " nemá příponu .CUR ani .PNG.|Exportovat umím jen do těchto dvou "
                            "formátů."_cp852);
        return;
    }
    const formats::Palette palette = AdapterPalette();
    formats::Bytes bytes;
    std::string reason;
    formats::ExportOptions options;
    options.shadow = state.shadow;
    if (!formats::Export(format, shape, palette, &bytes, &reason, options) ||
        storage::SaveWholeFile(name, bytes.data(), uint32_t(bytes.size()), kSaveTempName) !=
            storage::SaveResult::Saved) {
        ShowMessageWithName("Chyba při zápisu do souboru "_cp852, name, "");
    }
}

}  // namespace editor
