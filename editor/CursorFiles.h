// The editor's cursor files (.KUR, the format of input/Pointer.h): choosing
// the file name, showing it in the file-name field, loading a stored cursor
// centred into the grid and saving the smallest rectangle that holds every
// drawn cell, with the hot spot relative to that rectangle.
//
// Saving never puts the file that was there at risk: the new contents go
// to a temporary file beside it, and only once that file is complete and
// closed without error does it take the old file's place. A failed save
// leaves the old file exactly as it was.
#pragma once

#include <cstdint>

#include "storage/Files.h"

namespace editor {

// The runtime's file routines the save writes through. A test replaces one
// to make a write or the close fail at a chosen point.
struct CursorFileHooks {
    void (*BlockWrite)(storage::FileVar&, const void*, uint16_t) = storage::BlockWrite;
    void (*CloseFile)(storage::FileVar&) = storage::CloseFile;
};
CursorFileHooks& CursorFileIo();
// Restores the runtime's own routines.
void CursorFilesInit();

// The temporary files of a save, in the target's directory: the new
// contents while they are written, and the old file while it is replaced.
inline constexpr const char* kSaveTempName = "ZUVRSAVE.$$$";
inline constexpr const char* kSaveBackupName = "ZUVRSAVE.$$B";

// The file dialog for cursor files; a chosen name becomes CursorFileName
// and is shown. Cancelling keeps the name as it was.
void ChooseCursorFile(bool forSaving);
// The file-name field at (486, 60): the name shortened to 19 characters.
void ShowFileName();
// Loads CursorFileName centred into the grid (asking for a name when there
// is none), then redraws the grid and the preview.
void LoadCursorFile();
// Saves the drawn cells of the grid to CursorFileName (asking for a name
// when there is none).
void SaveCursorFile();

}  // namespace editor
