// The frames: a fixed row of grids (a cursor never has more than
// kMaxFrames, so the row is never allocated or moved) with their delays.
#include "editor/Frames.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/TextHelpers.h"
#include "display/Text.h"
#include "editor/Undo.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Host.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextTable.h"

namespace editor {
namespace {

using platform::operator""_cp852;

// Beside the preview, between the panel's first line and "Soubor:".
constexpr int16_t kInfoX = 490, kFrameInfoY = 24, kDelayInfoY = 34;
constexpr uint8_t kInfoColour = 7, kInfoBackColour = 0;
constexpr uint8_t kInfoChars = 12;  // "Snímek 64/64"

struct FramesState {
    std::array<Grid, kMaxFrames> grids = {};
    std::array<int, kMaxFrames> delays = {};
    int count = 1;
    int current = 0;
    bool onion_skin = false;
    bool info_shown = false;  // the frame number stands beside the preview
};
FramesState state;

// The onion skin shows the frame before the current one, the last frame
// before the first, as the animation runs in a loop.
void UpdateOnionSkin() {
    if (!state.onion_skin || state.count < 2) {
        OnionGrid() = nullptr;
        return;
    }
    const int previous = state.current == 0 ? state.count - 1 : state.current - 1;
    OnionGrid() = &state.grids[size_t(previous)];
}

common::ShortText Padded(common::ShortText text) {
    while (text.length() < kInfoChars) text.Append(" ");
    return text;
}

// A delay as the user typed it: 1 to 5 digits, nothing else.
bool ParseDelay(std::string_view text, int* delay_ms) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    *delay_ms = value;
    return value >= kMinDelayMs && value <= kMaxDelayMs;
}

bool Empty(const Grid& grid) {
    return std::all_of(grid.begin(), grid.end(), [](uint8_t cell) { return cell == 0; });
}

}  // namespace

Grid& CursorGrid() { return state.grids[size_t(state.current)]; }

int FrameCount() { return state.count; }
int CurrentFrame() { return state.current; }
int FrameDelay(int index) { return state.delays[size_t(index)]; }
Grid& FrameGrid(int index) { return state.grids[size_t(index)]; }

void FramesInit() {
    state.grids[0].fill(0);
    state.delays.fill(kDefaultDelayMs);
    state.count = 1;
    state.current = 0;
    state.onion_skin = false;
    state.info_shown = false;
    UpdateOnionSkin();
}

bool InsertFrame(int index, const Grid& grid, int delay_ms) {
    if (state.count == kMaxFrames || index < 0 || index > state.count) return false;
    // The grid may be one of the row's own, which the move below shifts.
    const Grid copy = grid;
    for (int i = state.count; i > index; --i) {
        state.grids[size_t(i)] = state.grids[size_t(i - 1)];
        state.delays[size_t(i)] = state.delays[size_t(i - 1)];
    }
    state.grids[size_t(index)] = copy;
    state.delays[size_t(index)] = formats::ClampDelay(delay_ms);
    ++state.count;
    state.current = index;
    UpdateOnionSkin();
    return true;
}

bool RemoveFrame(int index) {
    if (state.count == 1 || index < 0 || index >= state.count) return false;
    for (int i = index; i + 1 < state.count; ++i) {
        state.grids[size_t(i)] = state.grids[size_t(i + 1)];
        state.delays[size_t(i)] = state.delays[size_t(i + 1)];
    }
    --state.count;
    state.current = index > 0 ? index - 1 : 0;
    UpdateOnionSkin();
    return true;
}

void SetFrameDelay(int index, int delay_ms) {
    if (index < 0 || index >= state.count) return;
    state.delays[size_t(index)] = formats::ClampDelay(delay_ms);
}

void SelectFrame(int index) {
    if (index < 0 || index >= state.count) return;
    state.current = index;
    UpdateOnionSkin();
}

void ReplaceFrames(const std::vector<Grid>& grids, const std::vector<int>& delays_ms) {
    const int count = std::clamp(int(grids.size()), 1, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        if (i < int(grids.size())) {
            state.grids[size_t(i)] = grids[size_t(i)];
        } else {
            state.grids[size_t(i)].fill(0);
        }
        state.delays[size_t(i)] =
            i < int(delays_ms.size()) ? formats::ClampDelay(delays_ms[size_t(i)]) : kDefaultDelayMs;
    }
    state.count = count;
    state.current = 0;
    UpdateOnionSkin();
}

formats::Cursor DrawingFrames() {
    formats::Cursor cursor;
    cursor.width = cursor.height = kGridCells;
    cursor.hot_x = HotSpot().x;
    cursor.hot_y = HotSpot().y;
    for (int i = 0; i < state.count; ++i) {
        const Grid& grid = state.grids[size_t(i)];
        cursor.frames.push_back({{grid.begin(), grid.end()}, state.delays[size_t(i)]});
    }
    return cursor;
}

void ShowCurrentFrame() {
    DrawCells();
    DrawHotSpotMarker(true);
    DrawPreview();
    DrawFrameInfo();
}

namespace {

// The number and delay of the frame shown, or blanks with one frame.
void DrawInfoOf(int shown_frame) {
    common::ShortText frame, delay;
    if (state.count >= 2) {
        frame.Assign("Snímek "_cp852);
        frame.Append(common::IntToText(shown_frame + 1));
        frame.Append("/");
        frame.Append(common::IntToText(state.count));
        delay = common::IntToText(state.delays[size_t(shown_frame)]);
        delay.Append(" ms");
    }
    const bool shown = input::PointerShown();
    if (shown) input::HidePointer();
    display::DrawTextField(kInfoX, kFrameInfoY, kInfoColour, kInfoBackColour, Padded(frame));
    display::DrawTextField(kInfoX, kDelayInfoY, kInfoColour, kInfoBackColour, Padded(delay));
    if (shown) input::ShowPointer();
    state.info_shown = state.count >= 2;
}

}  // namespace

void DrawFrameInfo() {
    if (state.count < 2 && !state.info_shown) return;
    DrawInfoOf(state.current);
}

void NextFrame() {
    if (state.current + 1 >= state.count) return;
    SelectFrame(state.current + 1);
    ShowCurrentFrame();
}

void PreviousFrame() {
    if (state.current == 0) return;
    SelectFrame(state.current - 1);
    ShowCurrentFrame();
}

void AddFrame() {
    if (state.count == kMaxFrames) {
        toolkit::ShowMessage("Kurzor může mít nejvýše 64 snímků."_cp852);
        return;
    }
    const int at = state.current + 1;
    InsertFrame(at, state.grids[size_t(state.current)], state.delays[size_t(state.current)]);
    RecordFrameAdded(at);
    ShowCurrentFrame();
}

void DeleteFrame() {
    // The only frame is the drawing itself: Del has nothing to take then.
    if (state.count < 2) return;
    const int at = state.current;
    if (!Empty(state.grids[size_t(at)])) {
        common::ShortText question("Snímek "_cp852);
        question.Append(common::IntToText(at + 1));
        question.Append(" není prázdný. Opravdu ho odstranit?"_cp852);
        if (!toolkit::AskQuestion(question)) return;
    }
    const Grid removed = state.grids[size_t(at)];
    const int delay = state.delays[size_t(at)];
    RemoveFrame(at);
    RecordFrameRemoved(at, removed, delay);
    ShowCurrentFrame();
}

void AskFrameDelay() {
    // One frame has no delay to show, as a plain cursor.
    if (state.count < 2) return;
    const int before = state.delays[size_t(state.current)];
    const common::ShortText initial = common::IntToText(before);
    common::ShortText answer;
    toolkit::InputBox(answer, "Doba snímku v ms (10 až 10000)"_cp852, 5, initial, false);
    if (toolkit::DialogCancelled()) return;
    int delay = 0;
    if (!ParseDelay(answer, &delay)) {
        toolkit::ShowMessage("Doba snímku musí být celé číslo od 10 do 10000 ms."_cp852);
        return;
    }
    if (delay == before) return;
    SetFrameDelay(state.current, delay);
    RecordDelayChange(state.current, before, delay);
    DrawFrameInfo();
}

void PlayPreview() {
    if (state.count < 2) {
        DrawPreview();
        return;
    }
    // A loop on the machine's clock: its alarm lets the host sleep until
    // the next frame is due.
    bool stop = false;
    for (int frame = 0; !stop; frame = (frame + 1) % state.count) {
        DrawPreviewGrid(state.grids[size_t(frame)]);
        DrawInfoOf(frame);
        const uint64_t next = platform::ClockMs() + uint64_t(state.delays[size_t(frame)]);
        platform::SetClockAlarm(next);
        do {
            input::PollMouse();
            stop = input::MouseButtons() != 0 || input::KeyPressed();
        } while (!stop && platform::ClockMs() < next);
    }
    platform::ClearClockAlarm();
    // The key or click that ended the play is not a command.
    input::WaitForRelease();
    DrawPreview();
    DrawFrameInfo();
}

void ToggleOnionSkin() {
    state.onion_skin = !state.onion_skin;
    UpdateOnionSkin();
    // With one frame there is no frame before it: nothing to show or take.
    if (state.count >= 2) DrawCells();
}

}  // namespace editor
