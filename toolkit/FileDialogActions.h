// The file selection dialog's state during one call of SelectFile, and the
// actions its loop runs on the selected entry: accepting the name, showing
// the selected file's name in the field, deleting the file and creating a
// directory. Only toolkit/FileDialog.cpp uses this header.
#pragma once

#include <cstdint>

#include "common/ShortText.h"
#include "storage/Directory.h"
#include "toolkit/Button.h"
#include "toolkit/Controls.h"
#include "toolkit/EditField.h"
#include "toolkit/FileList.h"
#include "toolkit/Window.h"

namespace toolkit {

struct FileDialog {
    common::ShortText startDirectory;  // "C:\DIR" when called; put back at the end
    Window window;
    FileList list;
    EditField nameField;
    Button newDirButton, deleteButton, infoButton, confirmButton, cancelButton;
    CheckBox optionBox;  // shown and polled only with an option
    bool hasOption = false;
    uint8_t maxPathChars = 0;  // longest path shown in the path box
    uint8_t mode = 0;          // the mode the next rebuild fills the list in
    common::ShortText result;  // at most 79 characters
    bool done = false;
    bool reload = false;  // the list must be rebuilt
};

// Asks, deletes the selected file and takes its entry out of the list.
// True when the file was deleted.
bool DeleteSelectedFile(FileDialog& dialog);
// Asks for a name, creates the directory and appends its entry at the end
// of the list. True when it was created (the dialog then acts as after End,
// which selects it).
bool MakeNewDirectory(FileDialog& dialog);

// The text of the information box on an entry: its name, size in bytes and
// kilobytes, last-write date and time, and attributes, with the box's
// title in front ("%%n" ... "%%N") and "|" between the lines.
common::ShortText FileInfoText(const storage::DirEntry& entry);

}  // namespace toolkit
