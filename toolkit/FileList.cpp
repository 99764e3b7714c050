// The file list panel: building the list in its two modes, painting the
// ten rows, and moving the selection and the visible window.
//
// Invariants the operations keep (and the dialog keeps when it removes or
// appends an entry): count is the number of entries, topIndex the position
// of top, and the selected entry lies on one of the ten rows from top.
#include "toolkit/FileList.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/TextHelpers.h"
#include "display/Display.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "toolkit/TextTable.h"

namespace toolkit {
namespace {

using storage::DirEntry;

constexpr uint8_t kRowColour = 15;
constexpr uint8_t kSelectedActive = 1;
constexpr uint8_t kSelectedInactive = 23;
constexpr uint8_t kTextColour = 0;
constexpr uint8_t kSelectedTextColour = 15;
constexpr uint8_t kRowTextChars = 14;
constexpr uint8_t kFileNameChars = 12;
constexpr uint16_t kFloppyLabelText = 39;
constexpr uint8_t kFloppyLabelChars = 12;

uint16_t list_limit = 0xFFFF;

constexpr char kDrivesEntryMark = char(8);
constexpr char kDirectoryMark = char(255);

bool IsDriveEntry(const DirEntry& entry) { return entry.attr == kDriveEntryAttr; }

// A new entry on the heap, the way ReadDirectory makes its own, so that
// FreeDirectory releases both alike. Null when the largest free block
// cannot hold one.
DirEntry* NewEntry() {
    if (platform::HeapMaxAvail() < sizeof(DirEntry)) return nullptr;
    void* block = platform::HeapAlloc(sizeof(DirEntry));
    return block ? new (block) DirEntry() : nullptr;
}

DirEntry* LastOf(DirEntry* entry) {
    if (!entry) return nullptr;
    while (entry->next) entry = entry->next;
    return entry;
}

void ResetView(FileList& list) {
    list.top = list.selected = list.first;
    list.topIndex = 0;
}

// Lets go of n entries at the head of a run (which moves on) or its tail.
void DropHead(DirEntry*& run, uint32_t n) {
    if (n == 0) return;
    DirEntry* rest = run;
    for (uint32_t i = 0; i < n && rest; ++i) rest = rest->next;
    rest->prev->next = nullptr;
    rest->prev = nullptr;
    storage::FreeDirectory(run);
    run = rest;
}
void DropTail(DirEntry* run, uint32_t keep) {
    DirEntry* cut = run;
    for (uint32_t i = 1; i < keep; ++i) cut = cut->next;
    storage::FreeDirectory(cut->next);
    cut->next = nullptr;
}

// Where a name would stand in a run: the entries before it.
uint32_t PlaceOf(const DirEntry* run, const DirEntry& near) {
    uint32_t place = 0;
    for (const DirEntry* e = run; e && storage::EntryAfter(near, *e); e = e->next) ++place;
    return place;
}

// Appends a run read by ReadDirectory behind tail. The count is 16 bits
// wide (and tests lower the limit), so a run that would carry it past the
// limit keeps as much as fits of the part around near, and the list notes
// which part of the run it holds.
void AppendRun(FileList& list, DirEntry*& tail, DirEntry* run, uint16_t run_count,
               const storage::DirectoryPart& part, const DirEntry& near) {
    const uint32_t room = list_limit - list.count;
    uint32_t before = part.before;
    const uint32_t found = std::max<uint32_t>(part.found, run_count);
    if (run_count > room) {
        if (room == 0) {
            storage::FreeDirectory(run);
            run = nullptr;
        } else {
            const uint32_t place = near.name.empty() ? 0 : PlaceOf(run, near);
            // As the read keeps its part: as many before the name as the
            // half of the room, the rest from it on.
            const uint32_t start =
                place > room / 2 ? std::min<uint32_t>(run_count - room, place - room / 2) : 0;
            DropHead(run, start);
            DropTail(run, room);
            before += start;
        }
        run_count = uint16_t(room);
    }
    if (found > run_count && list.partOf == 0) {
        list.partOf = found;
        list.partFirst = before + (run_count ? 1 : 0);
        list.partLast = before + run_count;
    }
    if (!run) return;
    if (tail) {
        tail->next = run;
        run->prev = tail;
    } else {
        list.first = run;
    }
    tail = LastOf(run);
    list.count = uint16_t(list.count + run_count);
}

bool StartsWith(const DirEntry& entry, uint8_t character) {
    return !entry.name.empty() && entry.name.data[1] == character;
}

// The rows between top and the selected entry (10 or more when the
// selection is not visible).
uint16_t SelectedRow(const FileList& list) {
    uint16_t row = 0;
    for (const DirEntry* e = list.top; e && e != list.selected && row < kListRows; e = e->next)
        ++row;
    return row;
}

// A drive's label split at its first dot into the entry's name and ext.
void SetDriveLabel(DirEntry& entry, std::string_view label) {
    const size_t dot = label.find('.');
    if (dot == std::string_view::npos) {
        entry.name.Assign(label);
        return;
    }
    entry.name.Assign(label.substr(0, dot));
    entry.ext.Assign(label.substr(dot + 1));
}

// The volume label of a drive beyond B, or empty when it has none.
common::ShortText VolumeLabel(char letter) {
    const char pattern[] = {letter, ':', '\\', '*', '.', '*', '\0'};
    platform::DosFindData found;
    if (platform::DosFindFirst(pattern, platform::kAttrVolume, &found) != platform::kDosOk)
        return {};
    return common::ShortText(found.name);
}

// Whether any letter after this one has a drive behind it. DOS ends the
// list at the first letter it rejects; the host mounts letters wherever
// the user asks, so a gap is listed as an unusable letter instead, keeping
// every entry at the position of its letter.
bool LaterDriveExists(char letter) {
    for (char later = char(letter + 1); later <= 'Z'; ++later)
        if (storage::DriveLetterOwner(later) != 0xFF) return true;
    return false;
}

// Whether one of the comma-separated patterns is exactly pattern.
bool HasPattern(std::string_view masks, std::string_view pattern) {
    size_t start = 0;
    while (start <= masks.size()) {
        size_t comma = masks.find(',', start);
        if (comma == std::string_view::npos) comma = masks.size();
        if (masks.substr(start, comma - start) == pattern) return true;
        start = comma + 1;
    }
    return false;
}

// The pattern whose run the search for the directories can give as well:
// "*.*" when it is one of the patterns, else the first name with wildcards
// and without a drive or directory (a search elsewhere, or a plain name
// that DOS may look for in another place, needs a search of its own).
// Empty when there is none.
std::string_view SharedPattern(std::string_view masks) {
    if (HasPattern(masks, "*.*")) return "*.*";
    size_t start = 0;
    while (start <= masks.size()) {
        size_t comma = masks.find(',', start);
        if (comma == std::string_view::npos) comma = masks.size();
        const std::string_view pattern = masks.substr(start, comma - start);
        if (pattern.find_first_of("*?") != std::string_view::npos &&
            pattern.find_first_of(":\\/") == std::string_view::npos)
            return pattern;
        start = comma + 1;
    }
    return {};
}

}  // namespace

common::ShortText EntryFileName(const DirEntry* entry) {
    common::ShortText text;
    if (!entry) return text;
    text.Assign(entry->name.view());
    if (!entry->ext.empty()) {
        text.Append('.');
        text.Append(entry->ext.view());
    }
    if (text.length() > kFileNameChars) text.data[0] = kFileNameChars;
    return text;
}

uint16_t EntryPosition(const FileList& list, const DirEntry* entry) {
    uint16_t position = 0;
    for (const DirEntry* e = list.first; e && e != entry; e = e->next) ++position;
    return position;
}

namespace {

// The files of the one search that read the directories too: the run of
// the pattern it was made for, until that run is taken.
struct SharedRun {
    std::string_view pattern;
    DirEntry* files = nullptr;
    uint16_t count = 0;
    storage::DirectoryPart part;
    // Holds until the pattern's run is taken, also when the pattern matched
    // no file (its run is then empty, not to be read again).
    bool read = false;
};

// The name a list is built around, as an entry, upper case as DOS names are.
DirEntry NearEntry(std::string_view near_name, std::string& upper) {
    upper.assign(near_name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    }
    DirEntry near;
    storage::SplitEntryName(upper, near);
    return near;
}

// The directories into the list. Listing a directory costs about the same
// whatever the mask, since DOS returns the files to a search for
// directories too. So that one search gives the run of one pattern as
// well, picked out by the same wildcard rule DOS would apply.
SharedRun ReadDirectories(FileList& list, std::string_view masks, std::string_view near_name) {
    SharedRun shared;
    shared.pattern = SharedPattern(masks);
    shared.part.limit = list_limit;
    shared.part.near_name = near_name;
    if (!shared.pattern.empty()) {
        list.count = storage::ReadDirectoryAndFiles(list.first, shared.files, shared.count,
                                                    shared.pattern, &shared.part);
        shared.read = storage::SearchStatus() != -1;
        if (!shared.read) {
            // Cut short by the heap: read as two searches, which decide
            // about the drives entry by the directories alone.
            storage::FreeDirectory(list.first);
            storage::FreeDirectory(shared.files);
            shared.count = 0;
        }
    }
    if (!shared.read) list.count = storage::ReadDirectory(list.first, "*.*", true);
    if (list.count > list_limit) {
        DropTail(list.first, list_limit);
        list.count = list_limit;
    }
    return shared;
}

// The drives entry in front of the directories; false when the heap has no
// room for it.
bool PrependDrivesEntry(FileList& list) {
    DirEntry* drives = NewEntry();
    if (!drives) return false;
    drives->name.Assign(common::LeftPart(GetText(kDrivesText), 8));
    drives->attr = kDriveEntryAttr;
    // The count is 16 bits wide: a directory that filled it gives up its
    // last directory for the drives entry.
    if (list.count >= list_limit) {
        DirEntry* last = LastOf(list.first);
        last->prev->next = nullptr;
        last->prev = nullptr;
        storage::FreeDirectory(last);
        --list.count;
    }
    drives->next = list.first;
    if (list.first) list.first->prev = drives;
    list.first = drives;
    ++list.count;
    return true;
}

// The files of every pattern of the mask, one run after another, the
// shared search's run in its pattern's place.
void AppendFileRuns(FileList& list, std::string_view masks, SharedRun& shared,
                    const DirEntry& near) {
    DirEntry* tail = LastOf(list.first);
    size_t start = 0;
    while (start <= masks.size()) {
        size_t comma = masks.find(',', start);
        if (comma == std::string_view::npos) comma = masks.size();
        const std::string_view pattern = masks.substr(start, comma - start);
        DirEntry* run = nullptr;
        uint16_t n = 0;
        storage::DirectoryPart part;
        if (shared.read && pattern == shared.pattern) {
            run = shared.files;
            n = shared.count;
            part = shared.part;
            shared.files = nullptr;
            shared.read = false;
        } else {
            // A full list still reads the run, to count it for its note.
            part.limit = uint16_t(std::max(1, int(list_limit) - int(list.count)));
            part.near_name = shared.part.near_name;
            n = storage::ReadDirectory(run, pattern, false, part);
        }
        AppendRun(list, tail, run, n, part, near);
        start = comma + 1;
    }
}

}  // namespace

uint16_t& FileListLimit() { return list_limit; }

bool BuildDirectoryList(FileList& list, std::string_view masks) {
    return BuildDirectoryList(list, masks, {});
}

bool BuildDirectoryList(FileList& list, std::string_view masks, std::string_view near_name) {
    list.mode = DirectoryMode;
    list.first = nullptr;
    list.partFirst = list.partLast = list.partOf = 0;
    std::string upper;
    const DirEntry near = NearEntry(near_name, upper);
    SharedRun shared = ReadDirectories(list, masks, upper);
    if (storage::SearchStatus() != -1 && (!list.first || list.first->name.view() != "..") &&
        !PrependDrivesEntry(list)) {
        storage::FreeDirectory(shared.files);
        FreeFileList(list);
        return false;
    }
    AppendFileRuns(list, masks, shared, near);
    ResetView(list);
    return true;
}

void BuildDriveList(FileList& list) {
    list.mode = DriveMode;
    list.first = nullptr;
    list.count = 0;
    const uint8_t floppies = storage::FloppyDriveCount();
    DirEntry* tail = nullptr;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const uint8_t owner = storage::DriveLetterOwner(letter);
        if (letter > 'B' && owner == 0xFF && !LaterDriveExists(letter)) break;
        common::ShortText label(std::string_view(&FloppyMissingMark, 1));
        if ((letter == 'A' && floppies >= 1 && (owner == 0 || owner == 1)) ||
            (letter == 'B' && floppies >= 2 && (owner == 0 || owner == 2))) {
            label = common::LeftPart(GetText(kFloppyLabelText), kFloppyLabelChars);
        } else if (letter > 'B' && owner != 0xFF) {
            label = VolumeLabel(letter);
        }
        // With no room for another drive the list ends here; every entry
        // made so far still stands at the position of its letter.
        DirEntry* entry = NewEntry();
        if (!entry) break;
        SetDriveLabel(*entry, label);
        entry->attr = kDriveEntryAttr;
        entry->prev = tail;
        if (tail) {
            tail->next = entry;
        } else {
            list.first = entry;
        }
        tail = entry;
        ++list.count;
    }
    ResetView(list);
}

void FreeFileList(FileList& list) {
    storage::FreeDirectory(list.first);
    list.first = list.top = list.selected = nullptr;
    list.count = 0;
    list.topIndex = 0;
}

void DrawFileList(const FileList& list, bool active) {
    // Names are shown as they stand: a "%%" in a file name is no drawing code.
    display::TextState& text_state = display::Text();
    const uint8_t markup = text_state.TextMarkupMode;
    text_state.TextMarkupMode = display::kMarkupLiteral;
    char letter = char('A' + list.topIndex);
    input::HidePointer();
    const DirEntry* e = list.top;
    for (int16_t r = 0; r < kListRows; ++r) {
        const int16_t row_top = int16_t(list.y1 + 1 + kListRowHeight * r);
        const bool selected = e && e == list.selected;
        const uint8_t back = selected ? (active ? kSelectedActive : kSelectedInactive) : kRowColour;
        display::FillBox(int16_t(list.x1 + 1), row_top, int16_t(list.x2 - 1),
                         int16_t(row_top + kListRowHeight - 1), back, display::kDrawCopy);
        if (e) {
            common::ShortText row;
            if (list.mode == DriveMode) {
                row.Append(letter);
                row.Append(':');
            } else if (IsDriveEntry(*e)) {
                row.Append(kDrivesEntryMark);
            } else if (e->attr & platform::kAttrDirectory) {
                row.Append(kDirectoryMark);
            } else {
                row.Append(' ');
            }
            row.Append(' ');
            row.Append(e->name.view());
            if (list.mode == DirectoryMode && !e->ext.empty()) row.Append('.');
            row.Append(e->ext.view());
            if (row.length() > kRowTextChars) row.data[0] = kRowTextChars;
            display::DrawText(int16_t(list.x1 + 3), int16_t(row_top + 2),
                              selected ? kSelectedTextColour : kTextColour, display::kDrawCopy,
                              row);
            e = e->next;
        }
        ++letter;
    }
    input::ShowPointer();
    text_state.TextMarkupMode = markup;
}

void MoveSelectionDown(FileList& list) {
    if (!list.selected || !list.selected->next) return;
    if (SelectedRow(list) == kListRows - 1 && list.top->next) {
        list.top = list.top->next;
        ++list.topIndex;
    }
    list.selected = list.selected->next;
}

void PageSelection(FileList& list, bool down) {
    if (!list.selected || !list.top) return;
    for (int i = 0; i < kListRows; ++i) {
        DirEntry* next_selected = down ? list.selected->next : list.selected->prev;
        if (next_selected) list.selected = next_selected;
        DirEntry* next_top = down ? list.top->next : list.top->prev;
        if (next_top) list.top = next_top;
    }
    if (down) {
        const uint32_t index = uint32_t(list.topIndex) + kListRows;
        list.topIndex = uint16_t(index > uint32_t(list.count - 1) ? list.count - 1 : index);
    } else {
        list.topIndex = uint16_t(list.topIndex > kListRows ? list.topIndex - kListRows : 0);
    }
}

void JumpToInitial(FileList& list, uint8_t character) {
    if (!list.first || !list.selected) return;
    if (character >= 'a' && character <= 'z') character = uint8_t(character - 32);
    if (StartsWith(*list.selected, character) && list.selected->next &&
        StartsWith(*list.selected->next, character)) {
        MoveSelectionDown(list);
        return;
    }
    while (list.selected->next) {
        MoveSelectionDown(list);
        if (StartsWith(*list.selected, character)) return;
    }
    ResetView(list);
}

RowClick SelectListRow(FileList& list, uint8_t row) {
    DirEntry* e = list.top;
    if (!e) return RowClick::None;
    uint8_t reached = 0;
    while (reached < row && e->next) {
        e = e->next;
        ++reached;
    }
    if (reached < row) return RowClick::None;
    if (e == list.selected) {
        return input::Mouse().left ? RowClick::Activate : RowClick::None;
    }
    list.selected = e;
    DrawFileList(list, true);
    return RowClick::Selected;
}

void MoveToLast(FileList& list) {
    DirEntry* e = list.selected ? list.selected : list.first;
    list.selected = LastOf(e);
}

bool MoveInList(FileList& list, input::KeyCode key) {
    if (!list.first) return false;
    switch (key) {
        case input::kKeyUp:
            if (!list.selected || !list.selected->prev) return false;
            if (list.selected == list.top) {
                list.top = list.top->prev;
                --list.topIndex;
            }
            list.selected = list.selected->prev;
            return true;
        case input::kKeyDown:
            if (!list.selected || !list.selected->next) return false;
            MoveSelectionDown(list);
            return true;
        case input::kKeyHome:
            ResetView(list);
            return true;
        case input::kKeyEnd:
            MoveToLast(list);
            list.top = list.selected;
            list.topIndex = uint16_t(list.count - 1);
            for (int i = 0; i < kListRows - 1 && list.top->prev; ++i) {
                list.top = list.top->prev;
                --list.topIndex;
            }
            return true;
        case input::kKeyPgUp:
            PageSelection(list, false);
            return true;
        case input::kKeyPgDn:
            PageSelection(list, true);
            return true;
        default:
            if (key >= 33 && key <= 255) {
                JumpToInitial(list, uint8_t(key));
                return true;
            }
            return false;
    }
}

uint16_t ListScrollPosition(const FileList& list, uint16_t index) {
    const uint16_t page = uint16_t((uint32_t(index) + 9) / 10);
    return uint16_t(page / (list.pagesPerPosition ? list.pagesPerPosition : 1));
}

void SetUpListScrollBar(FileList& list) {
    display::FillBox(int16_t(list.x2 + 2), int16_t(list.y1 + 40), int16_t(list.x2 + 16), list.y2, 7,
                     display::kDrawCopy);
    const uint32_t pages = (uint32_t(list.count) + 9) / 10;
    // A bar of more positions than its track has pixels would run out of
    // the window over the screen below it; long lists therefore put
    // several pages on each position.
    list.pagesPerPosition =
        uint16_t(pages > kListTrackLength ? (pages + kListTrackLength - 1) / kListTrackLength : 1);
    const uint16_t positions =
        uint16_t((pages + list.pagesPerPosition - 1) / list.pagesPerPosition);
    InitScrollBar(int16_t(list.x2 + 2), list.y1, kListTrackLength, positions, 0, list.scrollBar);
}

void FollowListScrollBar(FileList& list, bool active) {
    const uint16_t target = list.scrollBar.position;
    if (ListScrollPosition(list, list.topIndex) > target) {
        do {
            PageSelection(list, false);
        } while (ListScrollPosition(list, list.topIndex) > target && list.selected != list.first);
    } else if (ListScrollPosition(list, list.topIndex) < target) {
        do {
            PageSelection(list, true);
        } while (ListScrollPosition(list, list.topIndex) < target && list.selected &&
                 list.selected->next);
    }
    DrawFileList(list, active);
}

void UpdateListScrollBar(FileList& list) {
    const uint16_t position = ListScrollPosition(list, list.topIndex);
    if (position != list.scrollBar.position && position < list.scrollBar.positions) {
        list.scrollBar.position = position;
        DrawScrollBar(list.scrollBar);
    }
}

}  // namespace toolkit
