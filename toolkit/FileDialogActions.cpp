// The file selection dialog's actions on the selected entry: deleting a
// file, creating a directory and the text of the information box.
#include "toolkit/FileDialogActions.h"

#include <string>

#include "common/TextHelpers.h"
#include "platform/DosFiles.h"
#include "storage/Directory.h"
#include "storage/Files.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextTable.h"

namespace toolkit {
namespace {

// Numbers of the file actions' texts in the text table.
enum : uint16_t {
    kReadOnlyAttrText = 29,
    kHiddenAttrText = 30,
    kSystemAttrText = 31,
    kArchiveAttrText = 32,
    kNoAttrText = 33,
    kInfoTitleText = 34,
    kNameLabelText = 35,
    kSizeLabelText = 36,
    kDateLabelText = 37,
    kAttrLabelText = 38,
    kDirectoryAttrText = 49,
    kNewDirPromptText = 50,
    kBadDirNameText = 106,
    kNoDirBeforeText = 107,
    kNoDirAfterText = 108,
    kDeleteQuestionText = 112,
};

using common::ShortText;
using storage::DirEntry;

// Room for a full DOS name: eight characters, the dot and three of extension.
constexpr uint8_t kNewDirectoryChars = 12;
constexpr uint8_t kAttributeTextMax = 55;

// Sizes are unsigned 32 bits; a file over 2 GB must not read as negative.
ShortText UnsignedText(uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4294967295. The remainders come out lowest digit
    // first, so the second loop reads the buffer backwards. The do-while lets zero still give "0".
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    ShortText text;
    while (n > 0) text.Append(digits[--n]);
    return text;
}

ShortText AttributeText(uint8_t attr) {
    ShortText text;
    if (attr & platform::kAttrDirectory) text = GetText(kDirectoryAttrText);
    if (attr & platform::kAttrReadOnly) text.Append(GetText(kReadOnlyAttrText));
    if (attr & platform::kAttrHidden) text.Append(GetText(kHiddenAttrText));
    if (attr & platform::kAttrSystem) text.Append(GetText(kSystemAttrText));
    if (attr & platform::kAttrArchive) text.Append(GetText(kArchiveAttrText));
    // data[0] is the length byte, so lowering it cuts the text.
    if (text.length() > kAttributeTextMax) text.data[0] = kAttributeTextMax;
    // This test has to precede the trimming below, where a length of 0 less 1 would wrap to 255.
    if (text.empty()) return GetText(kNoAttrText);
    // The names end in a separator such as ", ": dropping its last
    // character and making the one before a full stop ends the list.
    text.data[0] = uint8_t(text.length() - 1);
    if (!text.empty()) text.data[text.length()] = '.';
    return text;
}

}  // namespace

ShortText FileInfoText(const DirEntry& entry) {
    // The upper half holds the DOS date, the lower half the DOS time. Day, month and years since
    // 1980 are unpacked by shifts: 0x5A21 gives day 1, month 1 and 45, shown as 1.1.2025.
    const uint16_t date = uint16_t(entry.time >> 16);
    const uint16_t time = uint16_t(entry.time & 0xFFFF);
    ShortText text("%%n");
    text.Append(GetText(kInfoTitleText));
    text.Append("%%N");
    text.Append(GetText(kNameLabelText));
    text.Append(EntryFileName(&entry));
    text.Append('|');
    text.Append(GetText(kSizeLabelText));
    text.Append(UnsignedText(entry.size));
    text.Append(" B (");
    // The shift rounds down, so a file of 1023 bytes shows as 0 KB.
    text.Append(UnsignedText(entry.size >> 10));
    text.Append(" KB)|");
    text.Append(GetText(kDateLabelText));
    text.Append(common::IntToText(date & 31));
    text.Append('.');
    text.Append(common::IntToText((date >> 5) & 15));
    text.Append('.');
    text.Append(common::IntToText(1980 + (date >> 9)));
    text.Append(", ");
    text.Append(common::IntToText(time >> 11));
    text.Append(':');
    text.Append(common::IntToTextZero((time >> 5) & 63, 2));
    text.Append(':');
    // DOS stores seconds in steps of two: a stored 29 shows as 58.
    text.Append(common::IntToTextZero((time & 31) * 2, 2));
    text.Append('|');
    text.Append(GetText(kAttrLabelText));
    text.Append(AttributeText(entry.attr));
    return text;
}

bool DeleteSelectedFile(FileDialog& dialog) {
    FileList& list = dialog.list;
    DirEntry* entry = list.selected;
    const ShortText name = EntryFileName(entry);
    ShortText question = GetText(kDeleteQuestionText);
    question.Append(name);
    question.Append('?');
    if (!AskQuestion(question)) return false;
    if (!storage::DeleteFile(name)) {
        // A file already gone changes nothing and says nothing; one that is
        // still there (on a read-only drive such as the page's C:, or
        // read-only itself) is refused in words.
        const std::string host_name(name.view());
        uint8_t attributes = 0;
        if (platform::DosGetAttributes(host_name.c_str(), &attributes) != platform::kDosOk) {
            return false;
        }
        ShortText refused("Soubor ");
        refused.Append(name);
        refused.Append(" nejde smazat.");
        ShowMessage(refused);
        return false;
    }

    DirEntry* successor = entry->next;
    DirEntry* predecessor = entry->prev;
    if (entry == list.first) list.first = successor;
    if (predecessor) predecessor->next = successor;
    if (successor) successor->prev = predecessor;
    list.selected = successor ? successor : predecessor;
    if (entry == list.top) {
        // The entry that moves onto row 0 keeps topIndex its position: the
        // successor takes the deleted entry's place, the predecessor stands
        // one before it.
        list.top = successor ? successor : predecessor;
        if (!successor && list.topIndex > 0) --list.topIndex;
    }
    --list.count;
    entry->prev = entry->next = nullptr;
    storage::FreeDirectory(entry);
    ShowSelectedName(dialog);
    return true;
}

bool MakeNewDirectory(FileDialog& dialog) {
    ShortText name;
    InputBox(name, GetText(kNewDirPromptText), kNewDirectoryChars, "", true);
    if (DialogCancelled() || name.empty()) return false;
    if (name.view().find_first_of("\\:") != std::string_view::npos) {
        ShowMessage(GetText(kBadDirNameText));
        return false;
    }
    if (storage::MakeDirectory(name) != platform::kDosOk) {
        ShortText message = GetText(kNoDirBeforeText);
        message.Append(name);
        message.Append(GetText(kNoDirAfterText));
        ShowMessage(message);
        return false;
    }
    FileList& list = dialog.list;
    const std::string pattern(name.view());
    platform::DosFindData found;
    DirEntry* entry = nullptr;
    if (platform::DosFindFirst(pattern.c_str(), 0x37, &found) != platform::kDosOk ||
        list.count == 0xFFFF || (entry = storage::NewDirEntry(found)) == nullptr) {
        // The directory exists; the next rebuild lists it.
        return true;
    }
    DirEntry* last = list.first;
    while (last && last->next) last = last->next;
    entry->prev = last;
    if (last) {
        last->next = entry;
    } else {
        list.first = list.top = list.selected = entry;
        list.topIndex = 0;
    }
    ++list.count;
    return true;
}

}  // namespace toolkit
