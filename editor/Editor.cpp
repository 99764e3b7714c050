// The editor's data, its grid view and the program entry.
//
// The start-up runs the unit initialisations, names the configuration
// file, sets the graphics mode, starts the mouse with its stored settings
// and the toolkit, then resets the editor's data, draws the screen, takes
// the command line and loads the first cursor; the main loop paints with
// the buttons and dispatches keys through a table; Esc ends the program
// through the toolkit's shutdown and the text mode.
#include "editor/Editor.h"

#include "display/Display.h"
#include "display/ImageBlock.h"
#include "editor/Commands.h"
#include "editor/CursorFiles.h"
#include "editor/Export.h"
#include "editor/HelpPanel.h"
#include "editor/Palette.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "input/Mouse.h"
#include "input/MouseSettings.h"
#include "input/Pointer.h"
#include "platform/Dos.h"
#include "storage/Config.h"
#include "storage/Xms.h"
#include "toolkit/MouseDialog.h"
#include "toolkit/Toolkit.h"

namespace editor {
namespace {

constexpr uint16_t kEditorMode = 0x101;  // 640 x 480, 256 colours
constexpr uint8_t kGridColour = 6;
constexpr uint8_t kMarkerColour = 10;
constexpr uint8_t kPreviewFrameColour = 7;
constexpr int16_t kGridLast = kGridCells * kCellPixels - 1;  // 479
constexpr int16_t kPreviewX = 592;

struct EditorState {
    Grid grid = {};
    HotSpotPoint hot_spot;
    uint8_t pen_colour = 15;
    uint8_t background_colour = 5;
    common::ShortText file_name;
    input::KeyCode last_key = 0;
};
EditorState editor;

// Moves the hot spot by one cell; the keys act only inside 0..47.
void MoveHotSpot(int dx, int dy) {
    const int x = editor.hot_spot.x + dx;
    const int y = editor.hot_spot.y + dy;
    if (x < 0 || x >= kGridCells || y < 0 || y >= kGridCells) return;
    BeginChange();
    DrawHotSpotMarker(false);
    editor.hot_spot.x = int8_t(x);
    editor.hot_spot.y = int8_t(y);
    DrawHotSpotMarker(true);
    EndChange(ChangeKind::HotSpotMove);
}

void HotSpotLeft() { MoveHotSpot(-1, 0); }
void HotSpotRight() { MoveHotSpot(1, 0); }
void HotSpotUp() { MoveHotSpot(0, -1); }
void HotSpotDown() { MoveHotSpot(0, 1); }
void EndProgram() {}  // the main loop ends after the pass that read Esc
void ChooseOtherFile() { ChooseCursorFile(false); }  // neither loads nor saves
void ChoosePalette() { LoadPalette(""); }            // always through the file dialog
void MouseSettings() { toolkit::MouseSettingsDialog(true); }
// A load replaces the drawing, so it is one change of the history.
void LoadAsChange() {
    BeginChange();
    LoadCursorFile();
    EndChange();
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
    {110, DrawPreview},  // n
    {input::kKeyLeft, HotSpotLeft},
    {input::kKeyRight, HotSpotRight},
    {input::kKeyUp, HotSpotUp},
    {input::kKeyDown, HotSpotDown},
    {input::kKeyEsc, EndProgram},
    {input::kKeyEnter, ChooseOtherFile},
    {input::kKeyF2, SaveCursorFile},
    {input::kKeyF3, LoadAsChange},
    {97, ChoosePalette},            // a
    {98, ChoosePenColour},          // b
    {112, ChooseBackgroundColour},  // p
    {109, MouseSettings},           // m
    {116, TestCursor},              // t
    {101, ExportCursor},            // e
    {26, UndoOrRedo},               // Ctrl+Z, Ctrl+Shift+Z
    {25, RedoStep},                 // Ctrl+Y
    {102, FillUnderPointer},        // f
    {104, MirrorLeftRight},         // h
    {118, MirrorTopBottom},         // v
    {input::kKeyCtrlLeft, ShiftLeft},
    {input::kKeyCtrlRight, ShiftRight},
    {input::kKeyCtrlUp, ShiftUp},
    {input::kKeyCtrlDown, ShiftDown},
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
            editor.last_key = input::ReadKey();
            EndStroke();
            Dispatch(editor.last_key);
        }
    } while (editor.last_key != input::kKeyEsc);
}

}  // namespace

Grid& CursorGrid() { return editor.grid; }
HotSpotPoint& HotSpot() { return editor.hot_spot; }
uint8_t& PenColour() { return editor.pen_colour; }
uint8_t& BackgroundColour() { return editor.background_colour; }
common::ShortText& CursorFileName() { return editor.file_name; }
input::KeyCode& LastKey() { return editor.last_key; }

void EditorInit() {
    editor = EditorState{};
    CommandsInit();
    ToolsInit();
    UndoInit();
}

void DrawCells() {
    input::HidePointer();
    for (int r = 0; r < kGridCells; ++r) {
        for (int c = 0; c < kGridCells; ++c) {
            const uint8_t cell = editor.grid[size_t(r * kGridCells + c)];
            display::FillBoxRaw(int16_t(c * kCellPixels + 1), int16_t(r * kCellPixels + 1),
                                int16_t(c * kCellPixels + 9), int16_t(r * kCellPixels + 9),
                                cell != 0 ? cell : editor.background_colour);
        }
    }
    input::ShowPointer();
}

void DrawGridLines() {
    input::HidePointer();
    for (int i = 0; i < kGridCells; ++i) {
        const auto at = int16_t(i * kCellPixels);
        display::HLineRaw(0, kGridLast, at, kGridColour);
        display::VLineRaw(at, 0, kGridLast, kGridColour, display::kDrawCopy);
    }
    display::VLineRaw(kGridCells * kCellPixels, 0, kGridLast, kGridColour, display::kDrawCopy);
    DrawHotSpotMarker(true);
}

void DrawHotSpotMarker(bool shown) {
    input::HidePointer();
    const auto x = int16_t(editor.hot_spot.x * kCellPixels);
    const auto y = int16_t(editor.hot_spot.y * kCellPixels);
    display::Rectangle(x, y, int16_t(x + kCellPixels), int16_t(y + kCellPixels),
                       shown ? kMarkerColour : kGridColour, display::kDrawCopy);
    input::ShowPointer();
}

void DrawPreview() {
    input::HidePointer();
    display::PutImage(kPreviewX, 0, kGridCells, kGridCells, editor.grid.data());
    input::ShowPointer();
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
    editor.hot_spot = HotSpotPoint{};
    editor.grid.fill(0);
    editor.pen_colour = 15;
    editor.background_colour = 5;
    display::FillBoxRaw(0, 0, kGridLast, kGridLast, editor.background_colour);
    display::VLineRaw(kPreviewX - 1, 0, kGridCells, kPreviewFrameColour, display::kDrawCopy);
    display::HLineRaw(kPreviewX - 1, 639, kGridCells, kPreviewFrameColour);

    // The help panel, the command line and the first cursor (through the
    // file dialog when the command line named none), before the grid.
    DrawHelpPanel();
    ReadCommandLine();
    RemoveSaveLeftovers(CursorFileName());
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
