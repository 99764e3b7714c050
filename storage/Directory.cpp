// Directory and drive services. ReadDirectory keeps its list sorted with a
// finger search: each insertion walks from where the previous one ended, so
// entries that arrive in an order close to the list's own cost a step or two
// each.

#include "storage/Directory.h"

#include <new>
#include <string>

#include "platform/Heap.h"

namespace storage {

namespace {

struct DirectoryState {
    int16_t search_status = 0;  // SearchStatus
    DirectoryHooks services;
};
DirectoryState state;

constexpr size_t kMaskChars = 79;

uint8_t DriveNumber(char letter) {
    uint8_t code = uint8_t(letter);
    if (code > 'Z') code = uint8_t(code - 32);
    return uint8_t(code - 0x40);
}

// Links entry into the sorted list, starting the search at finger.
void InsertEntry(DirEntry*& list, DirEntry*& finger, DirEntry* entry) {
    if (!list) {
        list = entry;
        return;
    }
    if (!finger) finger = list;
    DirEntry* far_entry = finger;
    if (EntryAfter(*entry, *finger)) {
        // Forward: stop at the first entry that comes after the new one.
        DirEntry* near_entry = finger->prev;
        while (far_entry && !EntryAfter(*far_entry, *entry)) {
            near_entry = far_entry;
            far_entry = far_entry->next;
        }
        entry->prev = near_entry;
        entry->next = far_entry;
        if (near_entry) near_entry->next = entry;
        if (far_entry) far_entry->prev = entry;
    } else {
        // Backward: stop at the first entry that does not come after the new
        // one, so equal keys keep their arrival order.
        DirEntry* near_entry = finger->next;
        while (far_entry && EntryAfter(*far_entry, *entry)) {
            near_entry = far_entry;
            far_entry = far_entry->prev;
        }
        entry->next = near_entry;
        entry->prev = far_entry;
        if (near_entry) near_entry->prev = entry;
        if (far_entry) far_entry->next = entry;
    }
    if (list->prev) list = list->prev;
    finger = far_entry;
}

}  // namespace

int16_t& SearchStatus() { return state.search_status; }

DirectoryHooks& DirectoryServices() { return state.services; }

void DirectoryInit() { state = DirectoryState(); }

bool EntryAfter(const DirEntry& a, const DirEntry& b) {
    const std::string_view ea = a.ext.view(), eb = b.ext.view();
    if (ea != eb) return ea > eb;
    return a.name.view() > b.name.view();
}

void SplitEntryName(std::string_view dos_name, DirEntry& entry) {
    const size_t dot = dos_name.find('.');
    entry.name.Assign(dos_name.substr(0, dot));
    if (dot != std::string_view::npos) entry.ext.Assign(dos_name.substr(dot + 1));
}

DirEntry* NewDirEntry(const platform::DosFindData& found) {
    if (platform::HeapMaxAvail() < sizeof(DirEntry)) return nullptr;
    void* block = platform::HeapAlloc(sizeof(DirEntry));
    if (!block) return nullptr;
    auto* entry = new (block) DirEntry();
    const std::string_view name = found.name;
    if (name == "..") {
        entry->name.Assign("..");
    } else {
        SplitEntryName(name, *entry);
    }
    entry->attr = found.attributes;
    entry->size = found.size;
    entry->time = uint32_t(found.date) << 16 | found.time;
    return entry;
}

namespace {

// One sorted list being filled by a search. With a part, the list keeps at
// most part->limit entries: past it, the entry at the end farther from the
// part's name is let go (the last one when there is no name), so what stays
// is the part around that name.
struct Run {
    DirEntry* list = nullptr;
    DirEntry* last = nullptr;
    DirEntry* finger = nullptr;
    uint16_t count = 0;
    DirectoryPart* part = nullptr;
    DirEntry near;           // the part's name as an entry, to compare with
    uint32_t below = 0;      // entries held that come before near
    uint32_t not_below = 0;  // and the others
};

void StartRun(Run& run, DirectoryPart* part) {
    run.part = part;
    if (!part) return;
    part->found = part->before = 0;
    SplitEntryName(part->near_name, run.near);
}

void Release(DirEntry* entry) {
    entry->~DirEntry();
    platform::HeapFree(entry, sizeof(DirEntry));
}

// Lets go of the entry at the end farther from the part's name.
void DropFarEnd(Run& run) {
    const bool near_given = !run.part->near_name.empty();
    DirEntry* gone = nullptr;
    if (near_given && run.below >= run.not_below) {
        gone = run.list;
        run.list = gone->next;
        run.list->prev = nullptr;
        --run.below;
        ++run.part->before;
    } else {
        gone = run.last;
        run.last = gone->prev;
        run.last->next = nullptr;
        if (near_given) --run.not_below;
    }
    if (run.finger == gone) run.finger = nullptr;
    Release(gone);
    --run.count;
}

void AddToRun(Run& run, DirEntry* entry) {
    InsertEntry(run.list, run.finger, entry);
    if (!entry->next) run.last = entry;
    ++run.count;
    if (!run.part) return;
    ++run.part->found;
    if (EntryAfter(run.near, *entry)) {
        ++run.below;
    } else {
        ++run.not_below;
    }
    if (run.count > run.part->limit) DropFarEnd(run);
}

// With file_mask, a file is listed only when a search with that mask would
// list it too; null lets every file in.
Run* RunFor(const platform::DosFindData& found, Run* dirs, Run* files,
            const platform::DosMask* file_mask) {
    if (!dirs) return files;
    if (found.attributes & platform::kAttrDirectory) return dirs;
    if (file_mask && !platform::DosNameMatches(*file_mask, found.name)) return nullptr;
    return files;
}

// One search with the attribute mask. With both runs, directories go to
// dirs and everything else to files (those file_mask matches, when given);
// with dirs alone only directories are listed; with files alone every
// match is. "." is never listed.
void Search(std::string_view mask, uint8_t attributes, Run* dirs, Run* files,
            const platform::DosMask* file_mask = nullptr) {
    const std::string pattern(mask.substr(0, kMaskChars));
    platform::DosFindData found;
    state.search_status = int16_t(state.services.find_first(pattern.c_str(), attributes, &found));
    while (state.search_status == 0) {
        Run* run = RunFor(found, dirs, files, file_mask);
        if (run && std::string_view(found.name) != ".") {
            DirEntry* entry = run->count == 0xFFFF && !run->part ? nullptr : NewDirEntry(found);
            if (!entry) {
                state.search_status = -1;
                break;
            }
            AddToRun(*run, entry);
        }
        state.search_status = int16_t(state.services.find_next(&found));
    }
}

}  // namespace

namespace {

uint16_t Read(DirEntry*& list, std::string_view mask, bool dirs_only, DirectoryPart* part) {
    Run run;
    StartRun(run, part);
    if (dirs_only) {
        Search(mask, 0x37, &run, nullptr);
    } else {
        Search(mask, 0x27, nullptr, &run);
    }
    list = run.list;
    return run.count;
}

}  // namespace

uint16_t ReadDirectory(DirEntry*& list, std::string_view mask, bool dirs_only) {
    return Read(list, mask, dirs_only, nullptr);
}

uint16_t ReadDirectory(DirEntry*& list, std::string_view mask, bool dirs_only,
                       DirectoryPart& part) {
    return Read(list, mask, dirs_only, &part);
}

uint16_t ReadDirectoryAndFiles(DirEntry*& dirs, DirEntry*& files, uint16_t& file_count,
                               std::string_view file_mask, DirectoryPart* files_part) {
    Run dir_run, file_run;
    StartRun(file_run, files_part);
    // The same cut as the files' own search would make; "*.*" lets every
    // file in, so it needs no matching.
    const std::string mask(file_mask.substr(0, kMaskChars));
    const platform::DosMask prepared = platform::PrepareDosMask(mask);
    Search("*.*", 0x37, &dir_run, &file_run, mask == "*.*" ? nullptr : &prepared);
    dirs = dir_run.list;
    files = file_run.list;
    file_count = file_run.count;
    return dir_run.count;
}

void FreeDirectory(DirEntry*& list) {
    while (list) {
        DirEntry* next = list->next;
        Release(list);
        list = next;
    }
}

bool DeleteFile(std::string_view name) {
    const std::string cut(name.substr(0, kMaskChars));
    return platform::DosDelete(cut.c_str()) == platform::kDosOk;
}

void DiskFreeSpace(char drive_letter, int32_t& amount, uint8_t& unit) {
    const platform::DosFreeSpace space = state.services.free_space(DriveNumber(drive_letter));
    if (space.sectors_per_cluster == 0xFFFF) {
        amount = 0;
        unit = 0;
        return;
    }
    // 32-bit arithmetic as the program's text has it: a product may wrap to
    // a negative number, which the loops shift back into range unsigned.
    unit = 1;
    uint32_t value = uint32_t(space.sectors_per_cluster) * space.free_clusters;
    while (int32_t(value) < 0 || value > 65535) {
        value >>= 10;
        ++unit;
    }
    value = value * space.bytes_per_sector;
    while (int32_t(value) < 0 || value > 10240) {
        value >>= 10;
        ++unit;
    }
    amount = int32_t(value);
}

uint8_t FloppyDriveCount() {
    const uint16_t word = platform::BiosEquipmentList();
    if (!(word & 1)) return 0;
    return uint8_t(((word >> 6) & 3) + 1);
}

uint8_t DriveLetterOwner(char drive_letter) {
    uint8_t map = 0;
    if (!platform::DosGetLogicalDriveMap(DriveNumber(drive_letter), &map)) return 0xFF;
    return map;
}

}  // namespace storage
