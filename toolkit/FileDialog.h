// The file selection dialog: a modal window with the ten-row file list of
// the current directory (toolkit/FileList.h), a one-line name field, the
// current directory's path, a scroll bar and five buttons (new directory,
// delete, information, confirm, cancel), plus a pop-up menu and keys for
// the same actions. The user moves through directories and drives inside
// it; it returns the full path of the chosen name and puts the current
// drive and directory back as it found them.
//
//   input                                              action
//   Enter, confirm, menu 1, a second click on a row    open the directory, drive or drive
//                                                      list; accept the name for a file
//   Enter in the name field, confirm while editing     accept the name field's text
//   Esc, cancel button, Esc in the name field          cancel
//   Del, delete button, menu 4                         delete the file after a question
//   Alt+Enter, information button, menu 5              information on the file or directory
//   Ctrl+N, new-directory button, menu 3               create a directory (directory mode)
//   F1, menu 2                                         three help pages
//   Tab, Shift+Tab                                     give the name field the keyboard
//   Up Down Home End PgUp PgDn, characters 33..255     move in the list
//   key code 440 (the Menu key)                        pop-up menu at the middle of the list
//   right button in the list                           select the row, pop-up menu there
#pragma once

#include <string_view>

#include "common/ShortText.h"

namespace toolkit {

// The longest path the dialog returns.
inline constexpr uint8_t kSelectFileResultMax = 79;

// Lets the user choose a file name. title (at most 60 characters; text 40
// when empty) titles the window; initialName (at most 79) picks the start:
// a directory and a file name opens that directory with the name in the
// field, a directory opens it with an empty field, empty opens the current
// directory. masks are patterns separated by "," ("*.*" when empty). With
// nameFieldActive the name field has the keyboard from the start.
//
// Returns the current directory at the moment of confirming, "\" and the
// name field's text (cut to 79 characters), or empty when the user
// cancelled (DialogCancelled is then true; it is cleared on entry) or
// confirmed an empty name.
//
// With option, a check box stands below the path box (the window grows by
// one row to hold it), for a choice that goes with the file, such as the
// export's shadow: it starts as option->ticked, a click toggles it, and
// option->ticked holds its state when the dialog returns, whatever the end.
struct FileDialogOption {
    std::string_view label;  // at most 60 characters
    std::string_view hint;   // empty = none
    bool ticked = false;
};
common::ShortText SelectFile(std::string_view title, std::string_view initialName,
                             std::string_view masks, bool nameFieldActive,
                             FileDialogOption* option = nullptr);

// The dialog's steps that FileDialog.cpp defines for FileDialogActions.cpp
// (the record is in FileDialogActions.h).
struct FileDialog;
// The name field's text after the current directory and "\" as the
// result (empty for an empty field); ends the dialog.
void AcceptName(FileDialog& dialog);
// Puts the selected file's name into the name field; directories, drives
// and the drives entry leave it alone.
void ShowSelectedName(FileDialog& dialog);

}  // namespace toolkit
