// Toolkit start-up and shutdown. The steps run in a fixed order, each in its
// own place below, so that the resources are set up and released in the
// order the dialogs rely on.
#include "toolkit/Toolkit.h"

#include "display/Font.h"
#include "input/Pointer.h"
#include "toolkit/TextTable.h"

namespace toolkit {
namespace {

constexpr std::string_view kDefaultFontFile = "vtdflt.fnt";
constexpr std::string_view kStandardPointerFile = "stdsipka.kur";

struct ToolkitState {
    display::BitmapFont default_font;
    input::CursorShape standard_pointer;
};
ToolkitState state;

}  // namespace

display::BitmapFont& DefaultFont() { return state.default_font; }
input::CursorShape& StandardPointer() { return state.standard_pointer; }

void ToolkitInit() {
    state = ToolkitState{};
    TextTableInit();
}

void ToolkitStartup(const ToolkitLoads& loads) {
    // Step 1, the default font, selected with its own scale and spacing. A
    // missing file leaves a font without glyphs, which draws nothing.
    if (loads.font) {
        display::LoadFont(state.default_font, kDefaultFontFile);
        display::SelectFont(state.default_font, true);
    }

    // Step 2, the standard pointer. A shape that failed to load has no
    // image, and SetPointerShape leaves the pointer as it is.
    if (loads.pointer) {
        input::LoadCursorShape(state.standard_pointer, kStandardPointerFile);
        input::SetPointerShape(state.standard_pointer);
    }

    // Step 3, the text table, from TextTableFileName with empty start and
    // end markers: every line of the file is a text.
    if (loads.texts) {
        LoadTextTable(TextTableFileName(), common::ShortText(), common::ShortText(),
                      ToolkitTexts());
    }
}

void ToolkitShutdown() {
    if (ToolkitTexts().count != 0) FreeTextTable(ToolkitTexts());
    display::FreeFont(state.default_font);

    // The pointer goes before its shape: it shares the shape's pixels.
    input::PointerShutdown();
    input::FreeCursorShape(state.standard_pointer);
}

}  // namespace toolkit
