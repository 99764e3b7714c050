// The role list: a modal window in the toolkit's look, the framed list of
// the rows with a scroll bar beside it (as the file dialog's list), the
// chosen role's file name below it and a confirm and a cancel button.
//
// Layout (W the window, a the default font's advance, ct = W.clientTop):
//   column captions            (x1 + 3, ct + 3)
//   list box x1 = W.x + 3, y1 = ct + th + 6, fourteen rows of 11 pixels,
//            x2 = x1 + width of 46 characters + 5, y2 = y1 + 155
//   columns  Czech name at x1 + 3, CSS name at + 21a, state at + 36a
//   scroll bar (x2 + 2, y1), one position per first visible row
//   file line (x1 + 2, y2 + 5)
//   confirm, cancel            (x1, y2 + th + 10), (right of confirm + 6, same)
//
//   input                                        action
//   Enter, confirm, a second click on a row      choose the selected role
//   Esc, cancel                                  leave without a change
//   Up Down Home End PgUp PgDn, the scroll bar   move in the list
#include "editor/RoleList.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/ShortText.h"
#include "display/Display.h"
#include "display/Lines.h"
#include "display/Text.h"
#include "editor/CursorFiles.h"
#include "editor/Frames.h"
#include "editor/Grid.h"
#include "editor/Undo.h"
#include "formats/Formats.h"
#include "formats/Roles.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "storage/Files.h"
#include "toolkit/Button.h"
#include "toolkit/Controls.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr int kRows = 14;
constexpr int16_t kRowHeight = 11;
constexpr int kRowChars = 46;
constexpr int kCssColumn = 21, kStateColumn = 36;  // in characters from the row's text
// The box's height less the two arrow buttons: 21 positions of 6 pixels.
constexpr uint16_t kTrackLength = kRows * kRowHeight + 1 - 29;

constexpr uint8_t kRowColour = 15, kSelectedColour = 1;
constexpr uint8_t kTextColour = 0, kSelectedTextColour = 15, kInk = 16;

// The toolkit's shared button texts: "OK", "Zpět" and the cancel hint.
constexpr uint16_t kConfirmLabelText = 17, kCancelLabelText = 19, kCancelHintText = 20;

constexpr auto kTitle = "Kurzory motivu"_cp852;
constexpr auto kNameCaption = "Kurzor"_cp852;
constexpr auto kCssCaption = "Název CSS"_cp852;
constexpr auto kStateCaption = "Stav"_cp852;
constexpr auto kDrawn = "nakreslen"_cp852;
constexpr auto kMissing = "chybí"_cp852;
constexpr auto kFileCaption = "Soubor: "_cp852;
constexpr auto kConfirmHint =
    "Načte vybraný kurzor; chybějící začne jako prázdná kresba pro F2 (Enter)"_cp852;

struct RoleListDialog {
    std::span<const formats::Role> roles;
    // Each role's file in the current directory (its DOS name), empty for a
    // missing role.
    std::vector<std::string> files;
    toolkit::Window window;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the list box
    int16_t advance = 8;
    int top = 0;       // the role on row 0
    int selected = 0;  // the role under the selection bar
    toolkit::ScrollBar scrollBar;
    toolkit::Button confirm, cancel;
};

int RoleCount(const RoleListDialog& d) { return int(d.roles.size()); }
int LastTop(const RoleListDialog& d) { return std::max(RoleCount(d) - kRows, 0); }

// A file as a name in the current directory ("C:\DIR\DEFAULT.KUR").
common::ShortText PathHere(std::string_view file) {
    common::ShortText path;
    storage::GetCurrentDirectory(0, path);
    if (path.empty() || path[path.length()] != '\\') path.Append('\\');
    path.Append(file);
    return path;
}

// The file each role is drawn in: of the current directory's files in a
// format F3 opens, the ones the conversion's theme directory takes for the
// role (formats::RoleOfFileName), the role's own .KUR first, then its own
// name in another format, then an alias; the first listed among equals.
std::vector<std::string> RoleFilesHere(std::span<const formats::Role> roles) {
    std::vector<std::string> files(roles.size());
    std::vector<int> ranks(roles.size(), 3);
    const uint8_t attributes = platform::kAttrReadOnly | platform::kAttrHidden |
                               platform::kAttrSystem | platform::kAttrArchive;
    platform::DosFindData found;
    for (uint16_t status = platform::DosFindFirst("*.*", attributes, &found);
         status == platform::kDosOk; status = platform::DosFindNext(&found)) {
        const std::string_view name(found.name);
        bool own = false;
        const formats::Role* role = formats::RoleOfFileName(name, &own);
        // An Xcursor file (no extension) is no file F3 opens.
        if ((found.attributes & platform::kAttrDirectory) || role == nullptr ||
            !formats::FormatFromName(name)) {
            continue;
        }
        const int rank = name == role->file ? 0 : own ? 1 : 2;
        const auto index = size_t(role - roles.data());
        if (index < roles.size() && rank < ranks[index]) {
            ranks[index] = rank;
            files[index] = name;
        }
    }
    return files;
}

// The name F2 saves a chosen role under: the role's own, .ANI for a loaded
// animation, else its .KUR (a still import is saved as a .KUR).
common::ShortText RoleSaveName(const formats::Role& role, std::string_view loaded) {
    if (formats::FormatFromName(loaded) != formats::Format::Ani) return PathHere(role.file);
    std::string name(role.file.substr(0, role.file.find('.')));
    name += ".ANI";
    return PathHere(name);
}

void DrawFileLine(const RoleListDialog& d) {
    common::ShortText line(kFileCaption);
    const std::string& file = d.files[size_t(d.selected)];
    line.Append(file.empty() ? d.roles[size_t(d.selected)].file : std::string_view(file));
    // Wide enough to clear a longer name drawn before.
    while (line.length() < kFileCaption.length + 12) line.Append(' ');
    input::HidePointer();
    display::DrawTextField(int16_t(d.x1 + 2), int16_t(d.y2 + 5), kInk, 7, line);
    input::ShowPointer();
}

void DrawRows(const RoleListDialog& d) {
    input::HidePointer();
    for (int r = 0; r < kRows; ++r) {
        const int16_t row_top = int16_t(d.y1 + 1 + kRowHeight * r);
        const int index = d.top + r;
        const bool selected = index == d.selected;
        display::FillBox(int16_t(d.x1 + 1), row_top, int16_t(d.x2 - 1),
                         int16_t(row_top + kRowHeight - 1), selected ? kSelectedColour : kRowColour,
                         display::kDrawCopy);
        if (index >= RoleCount(d)) continue;
        const formats::Role& role = d.roles[size_t(index)];
        const uint8_t ink = selected ? kSelectedTextColour : kTextColour;
        const auto text_y = int16_t(row_top + 2);
        const auto x = int16_t(d.x1 + 3);
        display::DrawText(x, text_y, ink, display::kDrawCopy, role.czech);
        display::DrawText(int16_t(x + kCssColumn * d.advance), text_y, ink, display::kDrawCopy,
                          role.css);
        display::DrawText(
            int16_t(x + kStateColumn * d.advance), text_y, ink, display::kDrawCopy,
            d.files[size_t(index)].empty() ? std::string_view(kMissing) : std::string_view(kDrawn));
    }
    input::ShowPointer();
    DrawFileLine(d);
}

// Keeps the selection on one of the rows, moving the rows to it.
void ShowSelection(RoleListDialog& d) {
    if (d.selected < d.top) d.top = d.selected;
    if (d.selected >= d.top + kRows) d.top = d.selected - kRows + 1;
    d.top = std::clamp(d.top, 0, LastTop(d));
    DrawRows(d);
    if (d.scrollBar.position != d.top) {
        d.scrollBar.position = uint16_t(d.top);
        toolkit::DrawScrollBar(d.scrollBar);
    }
}

// The list's movement keys; false for any other key.
bool MoveSelection(RoleListDialog& d, input::KeyCode key) {
    const int last = RoleCount(d) - 1;
    switch (key) {
        case input::kKeyUp:
            d.selected = std::max(d.selected - 1, 0);
            break;
        case input::kKeyDown:
            d.selected = std::min(d.selected + 1, last);
            break;
        case input::kKeyHome:
            d.selected = 0;
            break;
        case input::kKeyEnd:
            d.selected = last;
            break;
        case input::kKeyPgUp:
            d.selected = std::max(d.selected - kRows, 0);
            d.top = std::max(d.top - kRows, 0);
            break;
        case input::kKeyPgDn:
            d.selected = std::min(d.selected + kRows, last);
            d.top = std::min(d.top + kRows, LastTop(d));
            break;
        default:
            return false;
    }
    ShowSelection(d);
    return true;
}

void LayOut(RoleListDialog& d) {
    const int16_t th = int16_t(display::TextHeight());
    const int16_t ct = d.window.clientTop;
    d.x1 = int16_t(d.window.x + 3);
    d.y1 = int16_t(ct + th + 6);
    d.x2 = int16_t(d.x1 + display::TextWidthOfChars(kRowChars) + 5);
    d.y2 = int16_t(d.y1 + kRows * kRowHeight + 1);
    const auto caption_x = int16_t(d.x1 + 3);
    display::DrawText(caption_x, int16_t(ct + 3), kInk, display::kDrawCopy, kNameCaption);
    display::DrawText(int16_t(caption_x + kCssColumn * d.advance), int16_t(ct + 3), kInk,
                      display::kDrawCopy, kCssCaption);
    display::DrawText(int16_t(caption_x + kStateColumn * d.advance), int16_t(ct + 3), kInk,
                      display::kDrawCopy, kStateCaption);
    display::BevelBox(d.x1, d.y1, d.x2, d.y2, 8, 28, 0, display::kDrawCopy);
    toolkit::InitScrollBar(int16_t(d.x2 + 2), d.y1, kTrackLength, uint16_t(LastTop(d) + 1), 0,
                           d.scrollBar);
    const auto button_y = int16_t(d.y2 + th + 10);
    toolkit::InitButton(d.x1, button_y, toolkit::GetText(kConfirmLabelText), kConfirmHint, 1,
                        d.confirm);
    toolkit::InitButton(int16_t(toolkit::ButtonRight(d.confirm) + 6), button_y,
                        toolkit::GetText(kCancelLabelText), toolkit::GetText(kCancelHintText), 1,
                        d.cancel);
}

// The dialog's loop; the chosen role, or -1 when the user left it.
int RunDialog(RoleListDialog& d) {
    for (;;) {
        input::WaitForRelease();
        input::WaitForInput();
        toolkit::PollButton(d.confirm);
        toolkit::PollButton(d.cancel);
        toolkit::PollScrollBar(d.scrollBar);
        if (toolkit::TakeChanged(d.scrollBar.changed)) {
            d.top = std::clamp(int(d.scrollBar.position), 0, LastTop(d));
            d.selected = std::clamp(d.selected, d.top, d.top + kRows - 1);
            DrawRows(d);
        }
        const input::KeyCode key = input::KeyPressed() ? input::ReadKey() : 0;
        const input::MouseState& mouse = input::Mouse();
        if (mouse.buttons != 0 && input::PointerInBox(int16_t(d.x1 + 1), int16_t(d.y1 + 1),
                                                      int16_t(d.x2 - 1), int16_t(d.y2 - 1))) {
            const int index = d.top + (mouse.y - d.y1 - 1) / kRowHeight;
            if (index == d.selected && mouse.left) return d.selected;
            if (index < RoleCount(d) && index != d.selected) {
                d.selected = index;
                DrawRows(d);
            }
        }
        if (d.confirm.Pressed == 1 || key == input::kKeyEnter) return d.selected;
        if (d.cancel.Pressed == 1 || key == input::kKeyEsc) return -1;
        MoveSelection(d, key);
    }
}

// A drawing of nothing, to be saved under the name now chosen.
void StartEmptyDrawing() {
    ReplaceFrames({}, {});
    HotSpot() = HotSpotPoint{};
    DrawCells();
    DrawGridLines();
    DrawPreview();
    DrawFrameInfo();
}

}  // namespace

void ChooseRole() {
    RoleListDialog d;
    d.roles = formats::Roles();
    if (d.roles.empty()) return;
    d.files = RoleFilesHere(d.roles);

    display::PushTextStyle();
    display::SelectFont(toolkit::DefaultFont(), true);
    d.advance = int16_t(display::Text().TextAdvance);
    const int32_t th = display::TextHeight();
    const auto width = uint16_t(display::TextWidthOfChars(kRowChars) + 5 + 6 + 20);
    const auto height = uint16_t(th + 4 + th + 6 + kRows * kRowHeight + 1 + th + 10 + 22);
    const display::DisplayState& screen = display::Display();
    toolkit::OpenWindow(int16_t(screen.ScreenMaxX / 2 - width / 2),
                        int16_t(screen.ScreenMaxY / 2 - height / 2), width, height, kTitle,
                        d.window);
    LayOut(d);
    DrawRows(d);
    const int chosen = RunDialog(d);
    toolkit::CloseWindow(d.window);
    display::PopTextStyle();
    // A double click ends the dialog with the button still down: held over
    // the grid, it would paint there. Keys typed ahead stay.
    while (input::Mouse().buttons != 0) input::PollMouse();
    if (chosen < 0) return;

    const formats::Role& role = d.roles[size_t(chosen)];
    // Either way every frame is replaced: one change of them all.
    BeginFramesChange();
    const std::string& file = d.files[size_t(chosen)];
    if (!file.empty()) {
        // The load F3 does, whatever the file's format.
        CursorFileName() = PathHere(file);
        ShowFileName();
        LoadCursorFile();
    } else {
        StartEmptyDrawing();
    }
    CursorFileName() = RoleSaveName(role, file);
    ShowFileName();
    EndChange();
}

}  // namespace editor
