// The file list panel of the file selection dialog: a framed list of ten
// rows with a scroll bar beside it, holding either the entries of the
// current directory or one entry per drive.
//
// The dialog owns the panel's record and calls these operations from its
// loop; what happens when an entry is opened, deleted or accepted is the
// dialog's business (toolkit/FileDialog.h). The entries are the DirEntry
// records of storage/Directory.h, told apart by their attribute byte:
//
//   kind           attr                         name, ext
//   file           no 10h, not exactly 08h      file name and extension
//   directory      10h set                      directory name; ".." the parent
//   drives entry   exactly 08h, directory mode  text 110, empty ext
//   drive          exactly 08h, drive mode      the drive's label
//
// Rows: row r (0..9) covers x1 + 1 .. x2 - 1 and y1 + 1 + 11r .. y1 + 11(r + 1);
// its text is drawn at (x1 + 3, y1 + 3 + 11r). The dialog makes the box
// y2 = y1 + 111: exactly ten rows inside a one-pixel frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"
#include "input/Keyboard.h"
#include "storage/Directory.h"
#include "toolkit/Controls.h"

namespace toolkit {

inline constexpr uint8_t DirectoryMode = 0;  // the entries of the current directory
inline constexpr uint8_t DriveMode = 1;      // one entry per drive letter

// The label of a drive letter that has no usable drive behind it.
inline constexpr char FloppyMissingMark = char(19);

// The attribute of drive rows and of the drives entry.
inline constexpr uint8_t kDriveEntryAttr = 0x08;
// The text of the drive-list entry and of the drive list's title.
inline constexpr uint16_t kDrivesText = 110;

inline constexpr uint8_t kListRows = 10;
inline constexpr int16_t kListRowHeight = 11;
// The scroll bar's track, in pixels; it is also the most positions the
// bar can spread over its track at one pixel each.
inline constexpr uint16_t kListTrackLength = 82;

struct FileList {
    uint8_t mode = DirectoryMode;
    storage::DirEntry* first = nullptr;      // the list; null when empty
    storage::DirEntry* top = nullptr;        // shown on row 0
    uint16_t topIndex = 0;                   // position of top, from 0
    storage::DirEntry* selected = nullptr;   // highlighted when visible
    uint16_t count = 0;                      // number of entries
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the list box, set by the dialog
    ScrollBar scrollBar;
    // Pages that share one scroll bar position. 1 for every list of up to
    // 820 entries; larger lists would need a track longer than the bar has.
    uint16_t pagesPerPosition = 1;
    // A directory with more matching files than the list can hold keeps the
    // part around the name it was built for: the files partFirst..partLast
    // (from 1) of partOf in the first run that was cut; partOf 0: none cut.
    uint32_t partFirst = 0, partLast = 0, partOf = 0;
};

// The most entries a list holds (65,535, its count's width); tests lower it.
uint16_t& FileListLimit();

// What a click on a row did.
enum class RowClick : uint8_t {
    None,      // below the last entry: nothing changed
    Selected,  // another entry became the selection (the list is redrawn)
    Activate,  // the selected entry was clicked again with the left button
};

// Fills the list from the current directory: the directories (with the
// drives entry in front when ".." does not head them), then one sorted run
// of files per comma-separated pattern of masks, as many as the list holds.
// False (and an empty list) only when the drives entry is needed and the
// heap cannot hold it.
bool BuildDirectoryList(FileList& list, std::string_view masks);
// The same; when more files match than the list can hold, the part kept is
// the one around near_name (a file name as the name field holds it).
bool BuildDirectoryList(FileList& list, std::string_view masks, std::string_view near_name);
// Fills the list with one entry per drive letter from A on.
void BuildDriveList(FileList& list);
// Releases every entry; the list is empty afterwards.
void FreeFileList(FileList& list);

// Paints the ten rows. The selection bar is colour 1 when active (the list
// has the input) and colour 23 when the name field has it.
void DrawFileList(const FileList& list, bool active);

// Selects the next entry, scrolling by a row when the selection was on the
// last row. Callers call it only when a next entry exists.
void MoveSelectionDown(FileList& list);
// Moves the selection and the first visible entry by up to ten entries.
void PageSelection(FileList& list, bool down);
// Selects the next entry whose name starts with the character (a-z folded
// to upper case); without one, the first entry of the list.
void JumpToInitial(FileList& list, uint8_t character);
// Selects the entry on a clicked row (0..9).
RowClick SelectListRow(FileList& list, uint8_t row);
// Selects the last entry of the list.
void MoveToLast(FileList& list);
// The list's movement keys: Up, Down, Home, End, PgUp, PgDn and the
// characters 33..255. True when the dialog should show the selected name
// (after Home, End, the pages and a character; after Up and Down only when
// they moved the selection). Other keys do nothing and give false.
bool MoveInList(FileList& list, input::KeyCode key);

// The name as users see it: name, "." and ext when ext is not empty, at
// most 12 characters; empty for no entry.
common::ShortText EntryFileName(const storage::DirEntry* entry);
// The position of an entry in the list, from 0 (count when it is not in).
uint16_t EntryPosition(const FileList& list, const storage::DirEntry* entry);

// The scroll bar beside the box: cleared below and set up for the list as
// just built, at position 0.
void SetUpListScrollBar(FileList& list);
// After the user moved the scroll bar: pages the list until its first
// visible entry lies on the bar's position, then repaints it.
void FollowListScrollBar(FileList& list, bool active);
// After a key: brings the bar's position up to the first visible entry's
// page when that is a valid position, redrawing the bar only then.
void UpdateListScrollBar(FileList& list);
// The bar position that the page of index i maps to.
uint16_t ListScrollPosition(const FileList& list, uint16_t index);

}  // namespace toolkit
