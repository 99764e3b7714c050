// The program entry and the main loop.
//
// The start-up runs the unit initialisations, names the configuration
// file, sets the graphics mode, starts the mouse with its stored settings
// and the toolkit, then resets the editor's data, draws the screen, takes
// the command line and loads the first cursor; the main loop paints with
// the buttons and dispatches keys through a table; Esc ends the program
// through the toolkit's shutdown and the text mode.
#include "editor/Editor.h"

#include <string_view>

#include "display/Display.h"
#include "editor/Commands.h"
#include "editor/CursorFiles.h"
#include "editor/Export.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "editor/HelpPanel.h"
#include "editor/Palette.h"
#include "editor/RoleList.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "input/Mouse.h"
#include "input/MouseSettings.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Dos.h"
#include "storage/Config.h"
#include "storage/ConfigIo.h"
#include "storage/WholeFiles.h"
#include "storage/Xms.h"
#include "toolkit/MessageBox.h"
#include "toolkit/MouseDialog.h"
#include "toolkit/Toolkit.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr uint16_t kEditorMode = 0x101;  // 640 x 480, 256 colours

struct EditorState {
    input::KeyCode last_key = 0;
    bool ending = false;  // the main loop ends after this pass
};
EditorState state;

// Moves the hot spot by one cell; the keys act only inside 0..47.
void MoveHotSpot(int dx, int dy) {
    HotSpotPoint& hot_spot = HotSpot();
    const int x = hot_spot.x + dx;
    const int y = hot_spot.y + dy;
    if (x < 0 || x >= kGridCells || y < 0 || y >= kGridCells) return;
    BeginChange();
    DrawHotSpotMarker(false);
    hot_spot.x = int8_t(x);
    hot_spot.y = int8_t(y);
    DrawHotSpotMarker(true);
    EndChange(ChangeKind::HotSpotMove);
}

void HotSpotLeft() { MoveHotSpot(-1, 0); }
void HotSpotRight() { MoveHotSpot(1, 0); }
void HotSpotUp() { MoveHotSpot(0, -1); }
void HotSpotDown() { MoveHotSpot(0, 1); }
// F2: a saved drawing is the one Esc compares with.
bool SaveAndMark() {
    if (!SaveCursorFile()) return false;
    MarkUnchanged();
    return true;
}
void Save() { SaveAndMark(); }

constexpr auto kUnsavedQuestion =
    "%%nKonec programu%%NKurzor se od posledního uložení změnil.|Uložit změny?"_cp852;
constexpr auto kSaveLabel = "Uložit"_cp852;
constexpr auto kSaveHint = "Uloží kurzor a ukončí program"_cp852;
constexpr auto kDiscardLabel = "Neukládat"_cp852;
constexpr auto kDiscardHint = "Ukončí program bez uložení změn"_cp852;
constexpr auto kBackLabel = "Zpět"_cp852;
constexpr auto kBackHint = "Vrátí se ke kreslení"_cp852;

// Esc: with changes since the last save or load the editor asks first
// (save and end, end without saving, or back to the drawing).
void EndProgram() {
    if (!ChangedSinceMark()) {
        state.ending = true;
        return;
    }
    const toolkit::BoxChoice choices[] = {
        {kSaveLabel, kSaveHint, 'U'},
        {kDiscardLabel, kDiscardHint, 'N'},
        {kBackLabel, kBackHint, 'Z'},
    };
    switch (toolkit::AskChoice(kUnsavedQuestion, choices)) {
        case 0:
            state.ending = SaveAndMark();
            return;
        case 1:
            state.ending = true;
            return;
        default:
            return;
    }
}
void ChooseOtherFile() { ChooseCursorFile(false); }  // neither loads nor saves
void ChoosePalette() { LoadPalette(""); }            // always through the file dialog
void MouseSettings() { toolkit::MouseSettingsDialog(true); }
// A load replaces the drawing, every frame of it, so it is one change of
// the history.
void LoadAsChange() {
    BeginFramesChange();
    LoadCursorFile();
    EndChange();
    MarkUnchanged();
}
// Ctrl+Z gives character 26 with or without Shift; Shift tells redo.
void UndoOrRedo() {
    if (input::ShiftState() != 0) {
        RedoStep();
    } else {
        UndoStep();
    }
}
void ShiftLeft() { ShiftDrawing(-1, 0); }
void ShiftRight() { ShiftDrawing(1, 0); }
void ShiftUp() { ShiftDrawing(0, -1); }
void ShiftDown() { ShiftDrawing(0, 1); }

// Letters are compared as lower-case character codes only, so an upper-case
// letter is no command.
struct KeyCommand {
    input::KeyCode key;
    void (*action)();
};
constexpr KeyCommand kKeyTable[] = {
    {'n', PlayPreview},
    {input::kKeyLeft, HotSpotLeft},
    {input::kKeyRight, HotSpotRight},
    {input::kKeyUp, HotSpotUp},
    {input::kKeyDown, HotSpotDown},
    {input::kKeyEsc, EndProgram},
    {input::kKeyEnter, ChooseOtherFile},
    {input::kKeyF2, Save},
    {input::kKeyF3, LoadAsChange},
    {'a', ChoosePalette},
    {'b', ChoosePenColour},
    {'p', ChooseBackgroundColour},
    {'m', MouseSettings},
    {'t', TestCursor},
    {'e', ExportCursor},
    {'s', ChooseRole},
    {input::kKeyCtrlZ, UndoOrRedo},  // with Shift too
    {input::kKeyCtrlY, RedoStep},
    {'f', FillUnderPointer},
    {'h', MirrorLeftRight},
    {'v', MirrorTopBottom},
    {input::kKeyCtrlLeft, ShiftLeft},
    {input::kKeyCtrlRight, ShiftRight},
    {input::kKeyCtrlUp, ShiftUp},
    {input::kKeyCtrlDown, ShiftDown},
    {input::kKeyPgDn, NextFrame},
    {input::kKeyPgUp, PreviousFrame},
    {input::kKeyIns, AddFrame},
    {input::kKeyDel, DeleteFrame},
    {'d', AskFrameDelay},
    {'o', ToggleOnionSkin},
};

void Dispatch(input::KeyCode key) {
    for (const KeyCommand& command : kKeyTable) {
        if (command.key == key) {
            command.action();
            return;
        }
    }
}

void MainLoop() {
    do {
        // During a stroke one poll, not a wait: the wait would pass over
        // the release, and the next press would be joined to this stroke.
        if (StrokeOpen()) {
            input::PollMouse();
        } else {
            input::WaitForInput();
        }
        PaintStrokes();
        if (input::KeyPressed()) {
            state.last_key = input::ReadKey();
            EndStroke();
            Dispatch(state.last_key);
        }
    } while (!state.ending);
}

}  // namespace

input::KeyCode& LastKey() { return state.last_key; }

void EditorInit() {
    state = EditorState{};
    GridInit();
    CommandsInit();
    ToolsInit();
    UndoInit();
    ExportInit();
}

void EditorMain() {
    // Unit initialisations, in the system's order.
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    storage::XmsStartup();
    toolkit::ToolkitInit();
    EditorInit();

    // The editor's own configuration file, named before anything reads it:
    // the refresh rate inside the mode set is its first reader.
    storage::SetConfigFileName("ZUVROL.CFG");
    // What a run killed in the middle of a rewrite or a save left behind
    // goes before anything writes; the files it stood for are whole.
    storage::ConfigRemoveLeftover();
    RemoveSaveLeftovers("");
    display::SetGraphicsMode(kEditorMode);
    input::MouseStartup();
    input::LoadMouseSettings();
    toolkit::ToolkitStartup(toolkit::ToolkitLoads{});

    // Start-up core: fresh data and the screen.
    StartGrid();

    // The help panel, the command line and the first cursor (through the
    // file dialog when the command line named none), before the grid.
    DrawHelpPanel();
    ReadCommandLine();
    // The current directory's fixed leftovers went above; a name with a
    // directory of its own has others there, and every cursor file may
    // have the unique temporaries of a killed save beside it.
    if (CursorFileName().view().find_first_of("\\:") != std::string_view::npos) {
        RemoveSaveLeftovers(CursorFileName());
    } else if (!CursorFileName().empty()) {
        storage::RemoveStaleTemporaries(CursorFileName());
    }
    ShowFileName();
    LoadAsChange();

    DrawCells();
    DrawGridLines();
    DrawHotSpotMarker(true);

    MainLoop();

    toolkit::ToolkitShutdown();
    display::SetGraphicsMode(0);
    platform::DosTerminate(0);
}

}  // namespace editor
