// The editor's cursor files (.KUR, formats/Kur.h): choosing
// the file name, showing it in the file-name field, loading a stored cursor
// centred into the grid and saving the smallest rectangle that holds every
// drawn cell, with the hot spot relative to that rectangle.
//
// Saving never puts the file that was there at risk: the new contents go
// through the platform's crash-safe replacement (a temporary file beside
// the target, flushed, renamed over it in one step). A failed or killed
// save leaves the old file exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/Grid.h"
#include "storage/Files.h"

namespace editor {

// The temporary file of a save, in the target's directory, and the name
// earlier versions moved the old file aside to.
inline constexpr const char* kSaveTempName = "ZUVRSAVE.$$$";
inline constexpr const char* kSaveBackupName = "ZUVRSAVE.$$B";
// Removes what a killed save may have left in the directory of the DOS
// name beside ("" or a bare name: the current directory). A leftover is
// never taken for a cursor file.
void RemoveSaveLeftovers(std::string_view beside);

// What a cursor file gives the editor: the image centred in an empty grid,
// the hot spot, and which of the load's complaints the file earns. The
// load fills it from the file; DecodeCursorFile fills it from bytes with the
// same reader.
struct CursorFileLoad {
    Grid grid{};
    HotSpotPoint hot_spot{};
    // Width or height 0 or above 48, or the header cut short; nothing after
    // the header is read then. The width and height as read, 0 for a byte
    // that is not there.
    bool size_invalid = false;
    uint8_t width = 0, height = 0;
    // The hot spot lies outside the grid once centred, or is not there; it
    // is then the image's top-left corner.
    bool hot_spot_moved = false;
    // The file ends inside the pixels; the rows read so far stay.
    bool pixels_short = false;
};
CursorFileLoad DecodeCursorFile(const uint8_t* bytes, size_t size);

// The file dialog for cursor files; a chosen name becomes CursorFileName
// and is shown. Cancelling keeps the name as it was.
void ChooseCursorFile(bool forSaving);
// The file-name field at (486, 60): the name shortened to 19 characters.
void ShowFileName();
// Loads CursorFileName centred into the grid (asking for a name when there
// is none), then redraws the grid and the preview.
void LoadCursorFile();
// Saves the drawn cells of the grid to CursorFileName (asking for a name
// when there is none); true when the file was written.
bool SaveCursorFile();

}  // namespace editor
