// The pop-up menu.
//
// The entries live in a doubly linked list of small heap nodes built for
// the one call. When the heap cannot hold every node the menu does not open
// at all and the call gives 0, "nothing chosen": a menu missing its later
// entries would offer less than its caller expects, and a window opened on
// so little heap could not keep its background either.
//
// A click chooses the entry under the pointer, not merely the entry last
// highlighted: the two differ after a key has moved the highlight, or when
// the press arrives on the same poll as the motion that brought the pointer
// there. A click on the menu's frame or on a separator chooses nothing.
#include "toolkit/PopupMenu.h"

#include <algorithm>
#include <new>

#include "common/Alloc.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace toolkit {
namespace {

constexpr uint8_t kNormalBack = 7, kNormalText = 16;
constexpr uint8_t kLitBack = 1, kLitText = 15;
constexpr uint8_t kEtchDark = 8, kEtchLight = 15;
constexpr int32_t kSeparatorBand = 6;

struct MenuEntry {
    uint8_t length = 0;
    char chars[kMenuEntryMax] = {};
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the entry's band, inclusive
    uint8_t number = 0;                      // 0 for a separator
    MenuEntry* next = nullptr;
    MenuEntry* prev = nullptr;

    std::string_view text() const { return {chars, length}; }
    bool separator() const { return text() == "-"; }
};

struct EntryList {
    MenuEntry* first = nullptr;
    MenuEntry* last = nullptr;
};

bool Trimmed(char c) { return c == ' ' || c == '-' || c == '|'; }

std::string_view TrimMenuText(std::string_view text) {
    while (!text.empty() && Trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && Trimmed(text.back())) text.remove_suffix(1);
    return text;
}

void FreeEntries(EntryList& list) {
    while (list.first != nullptr) {
        MenuEntry* next = list.first->next;
        list.first->~MenuEntry();
        common::FreeBlock(list.first);
        list.first = next;
    }
    list.last = nullptr;
}

// Splits the text into entries at the end of the list: each piece runs up
// to and including the next "|"; its trailing spaces and bars, then its
// leading spaces are cut. False, with the list emptied, when a node did
// not fit on the heap.
bool SplitEntries(std::string_view text, EntryList& list) {
    uint8_t number = 0;
    while (!text.empty()) {
        const size_t bar = text.find('|');
        const size_t piece_end = bar == std::string_view::npos ? text.size() : bar + 1;
        std::string_view piece = text.substr(0, piece_end);
        text.remove_prefix(piece_end);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '|'))
            piece.remove_suffix(1);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        piece = piece.substr(0, kMenuEntryMax);

        MenuEntry* entry = nullptr;
        common::AllocBlock(entry, int32_t(sizeof(MenuEntry)));
        if (entry == nullptr) {
            FreeEntries(list);
            return false;
        }
        new (entry) MenuEntry{};
        entry->length = uint8_t(piece.size());
        std::copy(piece.begin(), piece.end(), entry->chars);
        if (!entry->separator()) entry->number = ++number;
        entry->prev = list.last;
        (list.last != nullptr ? list.last->next : list.first) = entry;
        list.last = entry;
    }
    return true;
}

void DrawEntry(const MenuEntry& e, bool lit, bool pointer_shown) {
    input::HidePointer();
    if (e.separator()) {
        display::HLine(e.x1, e.x2, int16_t(e.y1 + 2), kEtchDark, display::kDrawCopy);
        display::HLine(e.x1, e.x2, int16_t(e.y1 + 3), kEtchLight, display::kDrawCopy);
    } else {
        display::FillBox(e.x1, e.y1, e.x2, e.y2, lit ? kLitBack : kNormalBack, display::kDrawCopy);
        display::DrawText(int16_t(e.x1 + 3), int16_t(e.y1 + 3), lit ? kLitText : kNormalText,
                          display::kDrawCopy, e.text());
    }
    if (pointer_shown) input::ShowPointer();
}

const MenuEntry* EntryUnderPointer(const EntryList& list) {
    for (const MenuEntry* e = list.first; e != nullptr; e = e->next) {
        if (input::PointerInBox(e->x1, e->y1, e->x2, e->y2)) return e;
    }
    return nullptr;
}

// The nearest entry that is not a separator in the direction, or the
// entry itself at that end of the menu (the first and last entries are
// never separators once the text is trimmed).
const MenuEntry* StepFrom(const MenuEntry* e, bool down) {
    const MenuEntry* at = e;
    do {
        at = down ? at->next : at->prev;
    } while (at != nullptr && at->separator());
    return at != nullptr ? at : e;
}

// The menu's highlight: the current entry and whether it is drawn lit.
struct Highlight {
    const MenuEntry* current = nullptr;
    bool lit = false;
    bool pointer_shown = false;

    void MoveTo(const MenuEntry* entry, bool light) {
        if (entry == current && light == lit) return;
        if (lit) DrawEntry(*current, false, pointer_shown);
        current = entry;
        lit = light;
        if (lit) DrawEntry(*current, true, pointer_shown);
    }
};

// Lays out the menu from (x, y): returns the corrected corner's box.
struct MenuBox {
    int16_t x = 0, y = 0;
    uint16_t w = 0, h = 0;
};

MenuBox LayOut(int16_t x, int16_t y, EntryList& list) {
    int32_t entries = 0, separators = 0;
    uint8_t longest = 0;
    for (const MenuEntry* e = list.first; e != nullptr; e = e->next) {
        if (e->separator()) {
            ++separators;
        } else {
            ++entries;
        }
        longest = std::max(longest, e->length);
    }
    const int32_t entry_band = display::TextHeight() + 6;
    const int32_t w = display::TextWidthOfChars(longest) + 6;
    const int32_t h = entry_band * entries + kSeparatorBand * separators + 4;

    // Moved onto the screen; a menu larger than the screen keeps its top
    // left corner on it, so its first entries can be seen.
    const display::DisplayState& d = display::Display();
    const int32_t left = std::clamp<int32_t>(x, 0, std::max<int32_t>(d.ScreenMaxX - w, 0));
    const int32_t top = std::clamp<int32_t>(y, 0, std::max<int32_t>(d.ScreenMaxY - h, 0));

    int32_t band_top = top + 1;
    for (MenuEntry* e = list.first; e != nullptr; e = e->next) {
        const int32_t band = e->separator() ? kSeparatorBand : entry_band;
        e->x1 = int16_t(left + 1);
        e->x2 = int16_t(std::min<int32_t>(left + w - 1, INT16_MAX));
        e->y1 = int16_t(std::min<int32_t>(band_top, INT16_MAX));
        e->y2 = int16_t(std::min<int32_t>(band_top + band - 1, INT16_MAX));
        band_top += band;
    }
    return {int16_t(left), int16_t(top), uint16_t(w), uint16_t(std::min<int32_t>(h, UINT16_MAX))};
}

// One pass of the menu's loop, after WaitForChange:
//
//   input                      outcome
//   Up / Down                  the highlight steps over separators; nothing
//                              at the first / last entry
//   Enter                      the highlighted entry's number
//   Esc                        0
//   left press outside         0
//   left press on an entry     that entry's number
//   left press elsewhere       nothing (frame, separator)
//   motion, other buttons      the entry under the pointer is highlighted;
//                              off every entry, nothing is lit and the
//                              first entry is current
//
// Returns true when the menu is finished; chosen then holds the outcome.
bool MenuPass(const EntryList& list, const MenuBox& box, Highlight& highlight, uint8_t& chosen) {
    if (input::KeyPressed()) {
        const input::KeyCode key = input::ReadKey();
        if (key == input::kKeyUp || key == input::kKeyDown) {
            highlight.MoveTo(StepFrom(highlight.current, key == input::kKeyDown), true);
            return false;
        }
        if (key == input::kKeyEnter && !highlight.current->separator()) {
            chosen = highlight.current->number;
            return true;
        }
        return key == input::kKeyEsc;
    }
    if ((input::Mouse().buttons & input::kButtonLeft) != 0) {
        if (!input::PointerInBox(box.x, box.y, int16_t(std::min<int32_t>(box.x + box.w, INT16_MAX)),
                                 int16_t(std::min<int32_t>(box.y + box.h, INT16_MAX)))) {
            return true;
        }
        const MenuEntry* e = EntryUnderPointer(list);
        if (e == nullptr || e->separator()) return false;
        chosen = e->number;
        return true;
    }
    const MenuEntry* under = EntryUnderPointer(list);
    if (under != nullptr) {
        highlight.MoveTo(under, !under->separator());
    } else {
        highlight.MoveTo(list.first, false);
    }
    return false;
}

// Opens the menu's window and draws the entries, the first one lit.
Highlight OpenMenu(const EntryList& list, const MenuBox& box, Window& window) {
    Highlight highlight;
    highlight.pointer_shown = input::PointerShown();
    OpenWindow(box.x, box.y, box.w, box.h, "", window);
    for (const MenuEntry* e = list.first; e != nullptr; e = e->next) {
        DrawEntry(*e, e == list.first, false);
    }
    highlight.current = list.first;
    highlight.lit = true;
    if (highlight.pointer_shown) input::ShowPointer();
    return highlight;
}

}  // namespace

uint8_t PopupMenu(int16_t x, int16_t y, std::string_view items) {
    items = TrimMenuText(items);
    if (items.empty()) return 0;
    const bool own_font = DialogsUseDefaultFont();
    display::SavedTextStyle style;
    if (own_font) {
        style = display::SaveTextStyle();
        display::SelectFont(DefaultFont(), true);
    }
    input::WaitForRelease();

    EntryList list;
    if (!SplitEntries(items, list)) {
        if (own_font) display::RestoreSavedTextStyle(style);
        return 0;
    }
    const MenuBox box = LayOut(x, y, list);
    Window window;
    Highlight highlight = OpenMenu(list, box, window);
    uint8_t chosen = 0;
    do {
        input::WaitForChange();
    } while (!MenuPass(list, box, highlight, chosen));

    CloseWindow(window);
    FreeEntries(list);
    if (own_font) display::RestoreSavedTextStyle(style);
    if (highlight.pointer_shown) input::ShowPointer();
    input::WaitForRelease();
    return chosen;
}

}  // namespace toolkit
