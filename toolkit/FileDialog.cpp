// The file selection dialog: its start from the caller's initial name, the
// layout, the outer loop that rebuilds the list for every directory or
// drive shown, the inner loop that polls the controls and maps keys, menu
// entries and clicks to the dialog's actions, and the end that puts the
// screen, the current directory and the text style back.
#include "toolkit/FileDialog.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "storage/Files.h"
#include "toolkit/Button.h"
#include "toolkit/Controls.h"
#include "toolkit/EditField.h"
#include "toolkit/FileDialogActions.h"
#include "toolkit/FileList.h"
#include "toolkit/MessageBox.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace toolkit {
namespace {

using common::ShortText;

// Numbers of the dialog's texts in the text table.
enum : uint16_t {
    kConfirmLabelText = 17,
    kCancelLabelText = 19,
    kNameLabelText = 35,
    kTitleText = 40,
    kNotReadyBeforeText = 41,
    kNotReadyAfterText = 42,
    kNewDirLabelText = 43,
    kNewDirHintText = 44,
    kInfoLabelText = 45,
    kInfoHintText = 46,
    kConfirmHintText = 47,
    kCancelHintText = 48,
    kDeleteLabelText = 104,
    kDeleteHintText = 105,
    kNoMemoryText = 109,
};

constexpr uint8_t kTitleMax = 60;
constexpr uint8_t kNameFieldChars = 12;
constexpr uint8_t kBaseChars = 8;
constexpr uint8_t kExtensionChars = 4;  // the dot included

bool IsFile(const storage::DirEntry* entry) {
    return entry && !(entry->attr & platform::kAttrDirectory) && entry->attr != kDriveEntryAttr;
}

// Where the dialog starts: the directory to change to and the name for the
// field, from the caller's initial name.
struct StartPlace {
    ShortText directory;
    ShortText name;
};

StartPlace SplitInitialName(std::string_view initial) {
    StartPlace start;
    // An empty name is the current directory with an empty field. (A search
    // for "." finds nothing in a root directory, which would leave "." in
    // the field.)
    if (initial.empty()) {
        start.directory.Assign(".\\");
        return start;
    }
    if (initial.back() != '\\') {
        const std::string name(initial);
        platform::DosFindData found;
        if (platform::DosFindFirst(name.c_str(), 0x3F, &found) == platform::kDosOk &&
            (found.attributes & platform::kAttrDirectory)) {
            start.directory.Assign(initial);
            start.directory.Append('\\');
            return start;
        }
        const size_t cut = initial.find_last_of("\\:");
        const std::string_view directory =
            cut == std::string_view::npos ? std::string_view() : initial.substr(0, cut + 1);
        const std::string_view rest =
            cut == std::string_view::npos ? initial : initial.substr(cut + 1);
        const size_t dot = rest.rfind('.');
        std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
        std::string_view extension =
            dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
        if (base.size() > kBaseChars) base = base.substr(0, kBaseChars);
        if (extension.size() > kExtensionChars) extension = extension.substr(0, kExtensionChars);
        start.directory.Assign(directory.empty() ? std::string_view(".\\") : directory);
        start.name.Assign(base);
        start.name.Append(extension);
        if (start.name.length() > kNameFieldChars) start.name.data[0] = kNameFieldChars;
        return start;
    }
    start.directory.Assign(initial);
    return start;
}

// Changes to a directory given with a closing "\" ("C:\DIR\", ".\"), which
// DOS accepts only for a root.
void ChangeToStart(std::string_view directory) {
    if (directory.size() > 1 && directory.back() == '\\' &&
        !(directory.size() == 3 && directory[1] == ':') && directory != "\\") {
        directory.remove_suffix(1);
    }
    storage::ChangeDirectory(directory);
}

// Puts the start directory back. When it is gone, its drive at least is
// made current again.
void RestoreStartDirectory(const ShortText& start) {
    if (start.empty()) return;
    if (storage::ChangeDirectory(start) != 0 && start.length() >= 2 && start[2] == ':') {
        storage::ChangeDirectory(start.view().substr(0, 2));
    }
}

// The note of a list that holds only a part of the directory's files
// ("Soubory 100-65634 z 200000"), shortened to the box's characters.
ShortText PartNote(const FileList& list, uint8_t max) {
    using platform::operator""_cp852;
    ShortText range = common::IntToText(int32_t(list.partFirst));
    range.Append('-');
    range.Append(common::IntToText(int32_t(list.partLast)));
    range.Append(" z ");
    range.Append(common::IntToText(int32_t(std::min<uint32_t>(list.partOf, 0x7FFFFFFF))));
    ShortText note("Soubory "_cp852);
    note.Append(range);
    return note.length() <= max ? note : range;
}

void DrawPathBox(FileDialog& dialog, uint8_t mode) {
    FileList& list = dialog.list;
    const int16_t y2 = list.y2;
    display::BevelBox(list.x1, int16_t(y2 + 21), int16_t(WindowRight(dialog.window) - 3),
                      int16_t(y2 + 34), 8, 15, 7, display::kDrawFilled);
    ShortText path;
    if (mode == DriveMode) {
        path = GetText(kDrivesText);
    } else if (list.partOf != 0) {
        // More files than the list holds: the box tells which of them it
        // shows instead of the path.
        path = PartNote(list, dialog.maxPathChars);
    } else {
        storage::GetCurrentDirectory(0, path);
        const uint8_t max = dialog.maxPathChars;
        if (path.length() > max && max > 6) {
            ShortText shortened = common::LeftPart(path, 3);
            shortened.Append("...");
            shortened.Append(common::RightPart(path, uint8_t(max - 6)));
            path = shortened;
        }
    }
    display::TextState& text = display::Text();
    const uint8_t markup = text.TextMarkupMode;
    text.TextMarkupMode = display::kMarkupLiteral;
    display::DrawText(int16_t(list.x1 + 5), int16_t(y2 + 24), 16, display::kDrawCopy, path);
    text.TextMarkupMode = markup;
}

// The option's row below the path box, which the window grows by.
constexpr uint16_t kOptionRowHeight = 15;

void LayOut(FileDialog& dialog, const ShortText& name_text, bool name_field_active,
            const FileDialogOption* option) {
    FileList& list = dialog.list;
    list.x1 = int16_t(dialog.window.x + 3);
    list.y1 = int16_t(dialog.window.clientTop + 3);
    list.x2 = int16_t(list.x1 + display::TextWidthOfChars(14) + 5);
    list.y2 = int16_t(list.y1 + 111);
    display::BevelBox(list.x1, list.y1, list.x2, list.y2, 8, 28, 0, display::kDrawCopy);
    display::DrawText(int16_t(list.x1 + 2), int16_t(list.y2 + 6), 16, display::kDrawCopy,
                      GetText(kNameLabelText));
    InitEditField(int16_t(list.x1 + 60), int16_t(list.y2 + 4), kNameFieldChars, name_text,
                  name_field_active, true, dialog.nameField);
    const int16_t bx = int16_t(list.x2 + 19);
    InitButton(bx, list.y1, GetText(kNewDirLabelText), GetText(kNewDirHintText), 1,
               dialog.newDirButton);
    InitButton(bx, int16_t(list.y1 + 30), GetText(kDeleteLabelText), GetText(kDeleteHintText), 1,
               dialog.deleteButton);
    InitButton(bx, int16_t(list.y1 + 50), GetText(kInfoLabelText), GetText(kInfoHintText), 1,
               dialog.infoButton);
    InitButton(bx, int16_t(list.y1 + 71), GetText(kConfirmLabelText), GetText(kConfirmHintText), 3,
               dialog.confirmButton);
    InitButton(bx, int16_t(list.y1 + 95), GetText(kCancelLabelText), GetText(kCancelHintText), 1,
               dialog.cancelButton);
    if (option) {
        dialog.hasOption = true;
        InitCheckBox(list.x1, int16_t(list.y2 + 39), option->label, option->hint, option->ticked,
                     dialog.optionBox);
    }
}

bool ListActive(const FileDialog& dialog) { return dialog.nameField.state != kFieldEditing; }

void OpenSelectedEntry(FileDialog& dialog) {
    const storage::DirEntry* entry = dialog.list.selected;
    if (!entry) return;
    if (dialog.list.mode == DriveMode) {
        if (entry->name.view() == std::string_view(&FloppyMissingMark, 1)) return;
        const char letter = char('A' + EntryPosition(dialog.list, entry));
        int32_t amount = 0;
        uint8_t unit = 0;
        storage::DiskFreeSpace(letter, amount, unit);
        if (unit == 0) {
            ShortText message = GetText(kNotReadyBeforeText);
            message.Append(letter);
            message.Append(GetText(kNotReadyAfterText));
            ShowMessage(message);
            return;
        }
        const char root[] = {letter, ':', '\\'};
        storage::ChangeDirectory(std::string_view(root, 3));
        dialog.mode = DirectoryMode;
        dialog.reload = true;
        return;
    }
    if (entry->attr == kDriveEntryAttr) {
        dialog.mode = DriveMode;
        dialog.reload = true;
    } else if (entry->attr & platform::kAttrDirectory) {
        storage::ChangeDirectory(EntryFileName(entry));
        dialog.reload = true;
    }
}

// The entries of the list's menu (text 111), as PopupMenu numbers them:
// the separator counts for nothing.
constexpr uint8_t kMenuOpen = 1, kMenuHelp = 2, kMenuNewDirectory = 3, kMenuDelete = 4,
                  kMenuProperties = 5;
constexpr uint16_t kListMenuText = 111, kFirstHelpText = 113, kHelpPages = 3;

// What the user asked for in one pass: a key (0 for none; a click that
// activates a row stands for Enter) and a menu entry (0 for none).
struct PassRequest {
    input::KeyCode key = 0;
    uint8_t menu = 0;
};

// Buttons first: a button handles its whole press, so the field polled
// after it does not take the click for a press outside.
void PollControls(FileDialog& dialog) {
    FileList& list = dialog.list;
    dialog.newDirButton.Pressed = dialog.deleteButton.Pressed = dialog.infoButton.Pressed = 0;
    if (list.mode == DirectoryMode) {
        PollButton(dialog.newDirButton);
        PollButton(dialog.deleteButton);
        PollButton(dialog.infoButton);
    }
    PollButton(dialog.confirmButton);
    PollButton(dialog.cancelButton);
    // Before the field: the box waits for the release of its click, so the
    // field does not take it for a press outside and keeps the keyboard.
    if (dialog.hasOption) PollCheckBox(dialog.optionBox);
    PollEditField(dialog.nameField);
    PollScrollBar(list.scrollBar);
    if (TakeChanged(list.scrollBar.changed)) FollowListScrollBar(list, ListActive(dialog));
}

// The key, the menu it opens, and a click into the list, which selects a row
// and with the right button opens the menu at the pointer.
PassRequest ReadRequest(FileDialog& dialog) {
    FileList& list = dialog.list;
    PassRequest request;
    request.key = input::KeyPressed() ? input::ReadKey() : 0;
    if (request.key == input::kKeyMenu) {
        request.menu = PopupMenu(int16_t((list.x1 + list.x2) / 2), int16_t((list.y1 + list.y2) / 2),
                                 GetText(kListMenuText));
    }
    const input::MouseState& mouse = input::Mouse();
    if (mouse.buttons != 0 && input::PointerInBox(int16_t(list.x1 + 1), int16_t(list.y1 + 1),
                                                  int16_t(list.x2 - 1), int16_t(list.y2 - 1))) {
        const RowClick click =
            SelectListRow(list, uint8_t((mouse.y - list.y1 - 1) / kListRowHeight));
        if (click == RowClick::Activate) request.key = input::kKeyEnter;
        if (click == RowClick::Selected) ShowSelectedName(dialog);
        if (mouse.right) request.menu = PopupMenu(mouse.x, mouse.y, GetText(kListMenuText));
    }
    return request;
}

// Confirming takes the name of the field while it is edited; otherwise it
// opens the selected directory or drive, or takes the selected file.
void Confirm(FileDialog& dialog, const PassRequest& request) {
    EditField& field = dialog.nameField;
    const bool confirm = dialog.confirmButton.Pressed == 1;
    if (field.state == kFieldConfirmed ||
        (field.state == kFieldEditing && (confirm || request.key == input::kKeyEnter))) {
        AcceptName(dialog);
    } else if (confirm || request.key == input::kKeyEnter || request.menu == kMenuOpen) {
        const storage::DirEntry* entry = dialog.list.selected;
        if (entry && ((entry->attr & platform::kAttrDirectory) || entry->attr == kDriveEntryAttr)) {
            OpenSelectedEntry(dialog);
        } else {
            AcceptName(dialog);
        }
    }
}

// The list shows its selection as active only while the field is not edited.
void FollowFocus(FileDialog& dialog) {
    EditField& field = dialog.nameField;
    if (field.state == kFieldLeft) {
        field.state = kFieldIdle;
        DrawFileList(dialog.list, true);
    } else if (field.state == kFieldEditing && field.cursor == kFieldAllSelected) {
        DrawFileList(dialog.list, false);
    }
}

void CancelIfAsked(FileDialog& dialog, const PassRequest& request) {
    if (dialog.cancelButton.Pressed == 1 || request.key == input::kKeyEsc ||
        dialog.nameField.state == kFieldCancelled) {
        DialogCancelled() = true;
        dialog.result.Clear();
        dialog.done = true;
    }
}

// Delete, properties, a new directory and the help pages, by button, key or
// menu entry. Returns true when the list needs repainting; a new directory
// also moves the selection to the end of the list, as the End key does.
bool FileActions(FileDialog& dialog, PassRequest& request) {
    FileList& list = dialog.list;
    bool repaint = false;
    if ((dialog.deleteButton.Pressed == 1 || request.key == input::kKeyDel ||
         request.menu == kMenuDelete) &&
        IsFile(list.selected)) {
        if (DeleteSelectedFile(dialog)) repaint = true;
    }
    if ((dialog.infoButton.Pressed == 1 || request.key == input::kKeyAltEnter ||
         request.menu == kMenuProperties) &&
        list.selected && list.selected->attr != kDriveEntryAttr) {
        ShowMessage(FileInfoText(*list.selected));
    }
    if ((dialog.newDirButton.Pressed == 1 || request.menu == kMenuNewDirectory ||
         request.key == input::kKeyCtrlN) &&
        list.mode == DirectoryMode) {
        if (MakeNewDirectory(dialog)) {
            request.key = input::kKeyEnd;
            repaint = true;
        }
    }
    if (request.key == input::kKeyF1 || request.menu == kMenuHelp) {
        for (uint16_t page = 0; page < kHelpPages; ++page) {
            ShowMessage(GetText(kFirstHelpText + page));
        }
    }
    return repaint;
}

// One pass of the inner loop, in the order the dialog's text gives: poll,
// read a key, the list click, confirm, focus, cancel, the file actions,
// help, then the movement keys and the repaint after any key.
void InnerPass(FileDialog& dialog) {
    FileList& list = dialog.list;
    EditField& field = dialog.nameField;
    input::WaitForRelease();
    input::WaitForInput();
    PollControls(dialog);
    PassRequest request = ReadRequest(dialog);
    Confirm(dialog, request);
    FollowFocus(dialog);
    CancelIfAsked(dialog, request);
    // The list may stand for another directory by now, or the window is
    // about to close: nothing more acts on it in this pass.
    if (dialog.done || dialog.reload) return;

    const bool key_repaint = request.key != 0;
    const bool action_repaint = FileActions(dialog, request);
    if (request.key == input::kKeyTab || request.key == input::kKeyShiftTab) {
        field.state = kFieldEditing;
        DrawEditField(field);
    } else if (MoveInList(list, request.key)) {
        ShowSelectedName(dialog);
    }
    if (key_repaint || action_repaint) {
        DrawFileList(list, ListActive(dialog));
        UpdateListScrollBar(list);
    }
}

}  // namespace

void ShowSelectedName(FileDialog& dialog) {
    if (!IsFile(dialog.list.selected)) return;
    dialog.nameField.text = EntryFileName(dialog.list.selected);
    DrawEditField(dialog.nameField);
}

void AcceptName(FileDialog& dialog) {
    dialog.done = true;
    dialog.result.Clear();
    const ShortText& name = dialog.nameField.text;
    if (name.empty()) return;
    ShortText path;
    storage::GetCurrentDirectory(0, path);
    if (path.length() > kSelectFileResultMax) path.data[0] = kSelectFileResultMax;
    if (path.empty() || path[path.length()] != '\\') path.Append('\\');
    path.Append(name);
    if (path.length() > kSelectFileResultMax) path.data[0] = kSelectFileResultMax;
    dialog.result = path;
}

ShortText SelectFile(std::string_view title, std::string_view initialName, std::string_view masks,
                     bool nameFieldActive, FileDialogOption* option) {
    FileDialog dialog;
    DialogCancelled() = false;
    storage::GetCurrentDirectory(0, dialog.startDirectory);
    const StartPlace start = SplitInitialName(initialName.substr(0, kSelectFileResultMax));
    ShortText window_title(title.substr(0, kTitleMax));
    if (window_title.empty()) window_title = GetText(kTitleText);
    ShortText mask_text(masks);
    if (mask_text.empty()) mask_text.Assign("*.*");

    display::PushTextStyle();
    display::MeasureText(window_title);
    const int16_t h = display::Text().TextExtent.ExtentHeight;
    const display::DisplayState& screen = display::Display();
    OpenWindow(int16_t(screen.ScreenMaxX / 2 - 100), int16_t(screen.ScreenMaxY / 2 - 60 - h), 180,
               uint16_t(h + 155 + (option ? kOptionRowHeight : 0)), window_title, dialog.window);
    display::SelectFont(DefaultFont(), true);
    const uint16_t advance = display::Text().TextAdvance ? display::Text().TextAdvance : 1;
    dialog.maxPathChars = uint8_t(dialog.window.width / advance - 2);
    LayOut(dialog, start.name, nameFieldActive, option);
    ChangeToStart(start.directory);

    dialog.mode = DirectoryMode;
    while (!dialog.done) {
        FileList& list = dialog.list;
        if (dialog.mode == DriveMode) {
            BuildDriveList(list);
        } else if (!BuildDirectoryList(list, mask_text, dialog.nameField.text)) {
            ShowMessage(GetText(kNoMemoryText));
            dialog.result.Clear();
            break;
        }
        dialog.reload = false;
        input::HidePointer();
        DrawPathBox(dialog, list.mode);
        SetUpListScrollBar(list);
        DrawFileList(list, dialog.nameField.state == kFieldIdle);
        while (!dialog.done && !dialog.reload) InnerPass(dialog);
        FreeFileList(list);
    }

    if (option) option->ticked = dialog.optionBox.ticked;
    CloseWindow(dialog.window);
    RestoreStartDirectory(dialog.startDirectory);
    display::PopTextStyle();
    // A double click on a row ends the dialog with the button still down;
    // the caller's loop would take it for a press of its own (the editor's
    // grid painted a cell under it). Keys typed ahead stay.
    while (input::Mouse().buttons != 0) input::PollMouse();
    return dialog.result;
}

}  // namespace toolkit
