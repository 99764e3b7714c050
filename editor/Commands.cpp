// The command line and the cursor test.
#include "editor/Commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/Frames.h"
#include "editor/Grid.h"
#include "editor/Palette.h"
#include "formats/Formats.h"
#include "platform/Cp852.h"
#include "platform/Dos.h"
#include "platform/Heap.h"
#include "storage/WholeFiles.h"
#include "toolkit/Hint.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Toolkit.h"

namespace editor {
namespace {

using platform::operator""_cp852;

// No cursor file comes near this (the load's and the conversion's limit).
constexpr uint32_t kMaxAnimationBytes = 16 << 20;

struct CommandsState {
    input::CursorShape test_shape;
    // An animated cursor under test: test_shape holds the first frame's
    // image, and every frame's image is on the heap beside it.
    std::array<input::PointerFrame, kMaxFrames> frames{};
    int frame_count = 0;
};
CommandsState state;

void FreeTestFrames() {
    const size_t size = size_t(state.test_shape.width) * state.test_shape.height;
    // The first image is the test shape's, released with it.
    for (int i = 1; i < state.frame_count; ++i) {
        platform::HeapFree(const_cast<uint8_t*>(state.frames[size_t(i)].image), size);
    }
    state.frame_count = 0;
}

// An .ANI of several frames imported whole as the pointer's animation, in
// the adapter's colours; false, with nothing kept, for any other file, one
// that cannot be read, or too little heap (the plain load then tries it).
bool LoadTestAnimation(std::string_view name) {
    if (formats::FormatFromName(name) != formats::Format::Ani) return false;
    std::vector<uint8_t> bytes;
    bool longer = false;
    if (storage::ReadWholeFile(name, kMaxAnimationBytes, &bytes, &longer) != 0 || longer) {
        return false;
    }
    formats::Cursor cursor;
    std::string reason;
    if (!formats::Import(formats::Format::Ani, bytes, AdapterPalette(), std::nullopt, &cursor,
                         &reason) ||
        cursor.frames.size() < 2) {
        return false;
    }
    const size_t size = size_t(cursor.width) * size_t(cursor.height);
    state.test_shape = {uint8_t(cursor.width), uint8_t(cursor.height), int8_t(cursor.hot_x),
                        int8_t(cursor.hot_y), nullptr};
    for (const formats::CursorFrame& frame : cursor.frames) {
        auto* image = platform::HeapMaxAvail() >= size
                          ? static_cast<uint8_t*>(platform::HeapAlloc(size))
                          : nullptr;
        if (image == nullptr) {
            FreeTestFrames();
            input::FreeCursorShape(state.test_shape);
            return false;
        }
        std::copy_n(frame.pixels.begin(), size, image);
        if (state.frame_count == 0) state.test_shape.image = image;
        state.frames[size_t(state.frame_count++)] = {image, frame.delay_ms};
    }
    return true;
}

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
    if (!LoadTestAnimation(CursorFileName()))
        input::LoadCursorShape(state.test_shape, CursorFileName());
    if (state.test_shape.image == nullptr) {
        toolkit::ShowMessage("Kurzor je nutné nejdřív uložit."_cp852);
        return;
    }
    input::SetPointerShape(state.test_shape);
    if (state.frame_count > 1) input::SetPointerAnimation(state.frames.data(), state.frame_count);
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
    FreeTestFrames();
    input::FreeCursorShape(state.test_shape);
}

}  // namespace editor
