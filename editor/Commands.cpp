// The command line and the cursor test.
#include "editor/Commands.h"

#include "editor/Grid.h"
#include "editor/Palette.h"
#include "platform/Cp852.h"
#include "platform/Dos.h"
#include "toolkit/Hint.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Toolkit.h"

namespace editor {
namespace {

using platform::operator""_cp852;

struct CommandsState {
    input::CursorShape test_shape;
};
CommandsState state;

}  // namespace

input::CursorShape& TestShape() { return state.test_shape; }
void CommandsInit() { state = CommandsState{}; }

void ReadCommandLine() {
    const int count = platform::DosParamCount();
    if (count == 2) LoadPalette(platform::DosParamStr(2));
    if (count >= 1) {
        CursorFileName().Assign(platform::DosParamStr(1));
    } else {
        CursorFileName().Clear();
    }
}

void TestCursor() {
    if (CursorFileName().empty()) return;
    input::LoadCursorShape(state.test_shape, CursorFileName());
    if (state.test_shape.image == nullptr) {
        toolkit::ShowMessage("Kurzor je nutné nejdřív uložit."_cp852);
        return;
    }
    input::SetPointerShape(state.test_shape);
    // The hint is asked for below the screen's bottom edge; moved back onto
    // the screen it stands in the bottom-left corner, out of the way of the
    // pointer being tried.
    toolkit::ShowHint(0, 480, "Testování ukončíte kliknutím nebo stiskem libovolné klávesy."_cp852,
                      true);
    // Without an image of the standard pointer SetPointerShape would keep
    // the tested shape, whose pixels are released next.
    if (toolkit::StandardPointer().image != nullptr) {
        input::SetPointerShape(toolkit::StandardPointer());
    } else {
        input::PointerShutdown();
    }
    input::FreeCursorShape(state.test_shape);
}

}  // namespace editor
