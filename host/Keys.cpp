/*
 * Translates keys into the character and scan code pairs that the BIOS would store, using two
 * constant tables: one of named keys and one of the US keys that type characters. Script text goes
 * through ParseKeyName to a KeyName, and KeyStrokeOf turns that into a KeyStroke. Window events
 * enter at SdlKeyStroke, which either completes the pair or leaves the character to the text event
 * that follows. Both ways end in NamedStroke or AsciiStroke, so a script and a real keyboard give
 * the same codes for the same modifiers. Two more functions go the other way, from a key to its
 * SDL scancode.
 */
#include "host/Keys.h"

#include <array>
#include <cctype>

#include "platform/Cp852.h"

namespace host {
namespace {

// One BIOS result. Character 0 with a scan code that is not 0 is an extended key, such as F1 with
// 0 and 3Bh.
struct Pair {
    uint8_t character, scan_code;
};

// A named key and what it gives plain, with Shift, with Ctrl and with Alt.
// A scan code of 0 marks a combination the BIOS does not report.
struct NamedKey {
    // Matched without regard to case by ParseKeyName, and also looked up from the number pad table
    // in SdlKeyStroke, so a renamed key must be changed in both places.
    const char* name;
    SDL_Scancode sdl;
    Pair plain, shift, ctrl, alt;
};

constexpr Pair Ext(uint8_t scan) { return {0, scan}; }

// The position of an entry is its identity: KeyName::named stores it, and KeyStrokeOf and
// CharacterStroke use 4 for Space and 2 for Tab as bare numbers. Add new keys at the end, or
// correct those numbers too.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", SDL_SCANCODE_RETURN, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, Ext(0x1C)},
    {"Esc", SDL_SCANCODE_ESCAPE, {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, Ext(0x01)},
    {"Tab", SDL_SCANCODE_TAB, {0x09, 0x0F}, Ext(0x0F), Ext(0x94), Ext(0xA5)},
    {"Backspace", SDL_SCANCODE_BACKSPACE, {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, Ext(0x0E)},
    {"Space", SDL_SCANCODE_SPACE, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}},
    {"F1", SDL_SCANCODE_F1, Ext(0x3B), Ext(0x54), Ext(0x5E), Ext(0x68)},
    {"F2", SDL_SCANCODE_F2, Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)},
    {"F3", SDL_SCANCODE_F3, Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)},
    {"F4", SDL_SCANCODE_F4, Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)},
    {"F5", SDL_SCANCODE_F5, Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)},
    {"F6", SDL_SCANCODE_F6, Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)},
    {"F7", SDL_SCANCODE_F7, Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)},
    {"F8", SDL_SCANCODE_F8, Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)},
    {"F9", SDL_SCANCODE_F9, Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)},
    {"F10", SDL_SCANCODE_F10, Ext(0x44), Ext(0x5D), Ext(0x67), Ext(0x71)},
    {"F11", SDL_SCANCODE_F11, Ext(0x85), Ext(0x87), Ext(0x89), Ext(0x8B)},
    {"F12", SDL_SCANCODE_F12, Ext(0x86), Ext(0x88), Ext(0x8A), Ext(0x8C)},
    {"Up", SDL_SCANCODE_UP, Ext(0x48), Ext(0x48), Ext(0x8D), Ext(0x98)},
    {"Down", SDL_SCANCODE_DOWN, Ext(0x50), Ext(0x50), Ext(0x91), Ext(0xA0)},
    {"Left", SDL_SCANCODE_LEFT, Ext(0x4B), Ext(0x4B), Ext(0x73), Ext(0x9B)},
    {"Right", SDL_SCANCODE_RIGHT, Ext(0x4D), Ext(0x4D), Ext(0x74), Ext(0x9D)},
    {"Home", SDL_SCANCODE_HOME, Ext(0x47), Ext(0x47), Ext(0x77), Ext(0x97)},
    {"End", SDL_SCANCODE_END, Ext(0x4F), Ext(0x4F), Ext(0x75), Ext(0x9F)},
    {"PgUp", SDL_SCANCODE_PAGEUP, Ext(0x49), Ext(0x49), Ext(0x84), Ext(0x99)},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, Ext(0x51), Ext(0x51), Ext(0x76), Ext(0xA1)},
    {"Ins", SDL_SCANCODE_INSERT, Ext(0x52), Ext(0x52), Ext(0x92), Ext(0xA2)},
    {"Del", SDL_SCANCODE_DELETE, Ext(0x53), Ext(0x53), Ext(0x93), Ext(0xA3)},
    // The BIOS has no code for the Menu key; the toolkit opens its pop-up
    // menus on extended code B8h (key code 440).
    {"Menu", SDL_SCANCODE_APPLICATION, Ext(0xB8), Ext(0xB8), Ext(0xB8), Ext(0xB8)},
};
constexpr int kNamedKeyCount = int(std::size(kNamedKeys));

// The keys of the US layout that type characters: the character plain and
// with Shift, the BIOS scan code, and what Ctrl gives (0 = nothing).
struct CharacterKey {
    SDL_Scancode sdl;
    char plain, shifted;
    uint8_t scan_code;
    // Letters hold 0 here as well, but AsciiStroke works out their control codes before it looks
    // at this field. The 0 therefore stops Ctrl only on keys that are not letters.
    uint8_t ctrl;
};

// No character stands on two keys, so the first match in a search is the only one.
constexpr CharacterKey kCharacterKeys[] = {
    {SDL_SCANCODE_GRAVE, '`', '~', 0x29, 0},
    {SDL_SCANCODE_1, '1', '!', 0x02, 0},
    {SDL_SCANCODE_2, '2', '@', 0x03, 0},
    {SDL_SCANCODE_3, '3', '#', 0x04, 0},
    {SDL_SCANCODE_4, '4', '$', 0x05, 0},
    {SDL_SCANCODE_5, '5', '%', 0x06, 0},
    {SDL_SCANCODE_6, '6', '^', 0x07, 0x1E},
    {SDL_SCANCODE_7, '7', '&', 0x08, 0},
    {SDL_SCANCODE_8, '8', '*', 0x09, 0},
    {SDL_SCANCODE_9, '9', '(', 0x0A, 0},
    {SDL_SCANCODE_0, '0', ')', 0x0B, 0},
    {SDL_SCANCODE_MINUS, '-', '_', 0x0C, 0x1F},
    {SDL_SCANCODE_EQUALS, '=', '+', 0x0D, 0},
    {SDL_SCANCODE_Q, 'q', 'Q', 0x10, 0},
    {SDL_SCANCODE_W, 'w', 'W', 0x11, 0},
    {SDL_SCANCODE_E, 'e', 'E', 0x12, 0},
    {SDL_SCANCODE_R, 'r', 'R', 0x13, 0},
    {SDL_SCANCODE_T, 't', 'T', 0x14, 0},
    {SDL_SCANCODE_Y, 'y', 'Y', 0x15, 0},
    {SDL_SCANCODE_U, 'u', 'U', 0x16, 0},
    {SDL_SCANCODE_I, 'i', 'I', 0x17, 0},
    {SDL_SCANCODE_O, 'o', 'O', 0x18, 0},
    {SDL_SCANCODE_P, 'p', 'P', 0x19, 0},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{', 0x1A, 0x1B},
    {SDL_SCANCODE_RIGHTBRACKET, ']', '}', 0x1B, 0x1D},
    {SDL_SCANCODE_BACKSLASH, '\\', '|', 0x2B, 0x1C},
    {SDL_SCANCODE_A, 'a', 'A', 0x1E, 0},
    {SDL_SCANCODE_S, 's', 'S', 0x1F, 0},
    {SDL_SCANCODE_D, 'd', 'D', 0x20, 0},
    {SDL_SCANCODE_F, 'f', 'F', 0x21, 0},
    {SDL_SCANCODE_G, 'g', 'G', 0x22, 0},
    {SDL_SCANCODE_H, 'h', 'H', 0x23, 0},
    {SDL_SCANCODE_J, 'j', 'J', 0x24, 0},
    {SDL_SCANCODE_K, 'k', 'K', 0x25, 0},
    {SDL_SCANCODE_L, 'l', 'L', 0x26, 0},
    {SDL_SCANCODE_SEMICOLON, ';', ':', 0x27, 0},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"', 0x28, 0},
    {SDL_SCANCODE_Z, 'z', 'Z', 0x2C, 0},
    {SDL_SCANCODE_X, 'x', 'X', 0x2D, 0},
    {SDL_SCANCODE_C, 'c', 'C', 0x2E, 0},
    {SDL_SCANCODE_V, 'v', 'V', 0x2F, 0},
    {SDL_SCANCODE_B, 'b', 'B', 0x30, 0},
    {SDL_SCANCODE_N, 'n', 'N', 0x31, 0},
    {SDL_SCANCODE_M, 'm', 'M', 0x32, 0},
    {SDL_SCANCODE_COMMA, ',', '<', 0x33, 0},
    {SDL_SCANCODE_PERIOD, '.', '>', 0x34, 0},
    {SDL_SCANCODE_SLASH, '/', '?', 0x35, 0},
};

// Finds the key that types a character, plain or with Shift: '!' gives the key of '1' with
// *shifted true. The flag may be null, and it is left alone when nothing matches.
const CharacterKey* FindCharacterKey(char32_t character, bool* shifted) {
    for (const CharacterKey& key : kCharacterKeys) {
        if (char32_t(uint8_t(key.plain)) == character ||
            char32_t(uint8_t(key.shifted)) == character) {
            if (shifted != nullptr) *shifted = char32_t(uint8_t(key.shifted)) == character;
            return &key;
        }
    }
    return nullptr;
}

// Looks up by the key's position, whatever character the user's layout puts there.
const CharacterKey* FindCharacterKey(SDL_Scancode scancode) {
    for (const CharacterKey& key : kCharacterKeys) {
        if (key.sdl == scancode) return &key;
    }
    return nullptr;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for negative values, which the bytes of UTF-8
        // text can be where char is signed.
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    }
    return true;
}

// The index must be valid for kNamedKeys. Only one modifier counts, so Ctrl+Shift+F1 gives the
// Ctrl pair, 0 and 5Eh. When the result is false, *out is unchanged.
bool NamedStroke(int named, uint8_t modifiers, KeyStroke* out) {
    const NamedKey& key = kNamedKeys[named];
    // Alt wins over Ctrl, Ctrl over Shift, as in the BIOS translation.
    const Pair pair = (modifiers & kWithAlt)     ? key.alt
                      : (modifiers & kWithCtrl)  ? key.ctrl
                      : (modifiers & kWithShift) ? key.shift
                                                 : key.plain;
    // The test is on the scan code, because character 0 is normal for extended keys.
    if (pair.scan_code == 0) return false;
    *out = {pair.character, pair.scan_code};
    return true;
}

// A character of the US key table with modifiers: Shift takes the key's
// shifted character, Ctrl the control code, Alt the bare scan code (the
// digit row and - = have their own Alt scan codes).
bool AsciiStroke(const CharacterKey& key, bool shifted, uint8_t modifiers, KeyStroke* out) {
    const bool letter = std::isalpha(uint8_t(key.plain)) != 0;
    if (modifiers & kWithAlt) {
        // Scan codes 02h to 0Dh are the row from 1 to =, which Alt moves to 78h to 83h: Alt+1
        // gives 78h and Alt+0 gives 81h. Other keys keep their own code, so Alt+A gives 1Eh.
        if (key.scan_code >= 0x02 && key.scan_code <= 0x0D) {
            *out = {0, uint8_t(key.scan_code - 0x02 + 0x78)};
        } else {
            *out = {0, key.scan_code};
        }
        return true;
    }
    if (modifiers & kWithCtrl) {
        // The low five bits of a letter are its control code: 'c' is 63h, so Ctrl+C gives 03h with
        // scan code 2Eh.
        if (letter) {
            *out = {uint8_t(key.plain & 0x1F), key.scan_code};
            return true;
        }
        if (key.ctrl == 0) return false;
        // Ctrl+2 is the one control key that gives character 0.
        *out = {key.ctrl, key.scan_code};
        return true;
    }
    // Shift can only turn the flag on. A character that is already shifted, such as 'A' or '!',
    // stays as it is when Shift is named too.
    if (modifiers & kWithShift) shifted = true;
    *out = {uint8_t(shifted ? key.shifted : key.plain), key.scan_code};
    return true;
}

}  // namespace

// Strips the modifiers, then tries the key names, then accepts a single character. When the result
// is false, *out may already hold modifiers, so callers should not use it.
bool ParseKeyName(std::string_view text, KeyName* out) {
    *out = KeyName{};
    static constexpr struct {
        const char* word;
        uint8_t bit;
    } kModifierWords[] = {{"Shift+", kWithShift}, {"Ctrl+", kWithCtrl}, {"Alt+", kWithAlt}};
    // Repeats until a whole pass strips nothing, so the prefixes may come in any order:
    // "Alt+Shift+F4" loses Alt+ in the first pass and Shift+ in the second. A repeated prefix sets
    // the same bit again.
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : kModifierWords) {
            const std::string_view word = m.word;
            // Something must remain behind the prefix. "Ctrl++" therefore leaves "+" as the key,
            // while "Ctrl+" alone is not stripped and fails below as more than one character.
            if (text.size() > word.size() && EqualNoCase(text.substr(0, word.size()), word)) {
                out->modifiers |= m.bit;
                text.remove_prefix(word.size());
                found = true;
            }
        }
    }
    for (int i = 0; i < kNamedKeyCount; ++i) {
        if (EqualNoCase(text, kNamedKeys[i].name)) {
            out->named = i;
            return true;
        }
    }
    size_t pos = 0;
    char32_t code = 0;
    // The text must be used up by one decoded character, so an unknown name such as "Foo" is
    // refused instead of being read as "F".
    if (text.empty() || !platform::DecodeUtf8(text, &pos, &code) || pos != text.size()) {
        return false;
    }
    // Control characters are refused here; keys such as Enter and Tab are written by name.
    if (code < 0x20 || code == 0x7F) return false;
    out->character = code;
    return true;
}

// A named key comes first, then the US table, then code page 852. The order matters because only
// the first two know scan codes and what Ctrl and Alt give.
bool KeyStrokeOf(const KeyName& key, KeyStroke* out) {
    if (key.named >= 0) return NamedStroke(key.named, key.modifiers, out);
    // The space is not in the character table, so its entry among the named keys serves.
    if (key.character == ' ') {
        return NamedStroke(4, key.modifiers, out);
    }
    bool shifted = false;
    if (const CharacterKey* ascii = FindCharacterKey(key.character, &shifted)) {
        return AsciiStroke(*ascii, shifted, key.modifiers, out);
    }
    uint8_t byte = 0;
    // Characters outside the US table, such as an accented letter, are stored as their code page
    // byte with scan code 0. Shift changes nothing for them, since the character is already the
    // final one.
    if (!platform::UnicodeToCp852(key.character, &byte) || byte < 0x20) return false;
    if (key.modifiers & (kWithCtrl | kWithAlt)) return false;
    *out = {byte, 0};
    return true;
}

bool CharacterStroke(char32_t character, KeyStroke* out) {
    KeyName key;
    key.character = character;
    // A tab is below 20h and would be refused as a character, so it becomes the Tab key, which
    // gives 09h and 0Fh.
    if (character == '\t') {
        key.character = 0;
        key.named = 2;
    }
    return KeyStrokeOf(key, out);
}

SDL_Scancode NamedKeySdlScancode(int named) {
    if (named < 0 || named >= kNamedKeyCount) return SDL_SCANCODE_UNKNOWN;
    return kNamedKeys[named].sdl;
}

// For '%' this gives the key of '5' with *shifted true. Unlike in FindCharacterKey, the flag must
// not be null. A character outside the US table gives SDL_SCANCODE_UNKNOWN.
SDL_Scancode CharacterSdlScancode(char32_t character, bool* shifted) {
    *shifted = false;
    if (character == ' ') return SDL_SCANCODE_SPACE;
    const CharacterKey* key = FindCharacterKey(character, shifted);
    return key != nullptr ? key->sdl : SDL_SCANCODE_UNKNOWN;
}

// False means no keystroke. True with *wants_text false means that *out is complete. With
// *wants_text true the character comes from the text event, and *out holds at most the scan code:
// the A key without Ctrl or Alt gives 0 and 1Eh.
bool SdlKeyStroke(SDL_Scancode scancode, char letter, uint8_t modifiers, bool num_lock,
                  KeyStroke* out, bool* wants_text) {
    *wants_text = false;
    // The number pad: with Num Lock its keys type digits (through the text
    // event); without it they are the cursor keys.
    static constexpr struct {
        SDL_Scancode sdl;
        const char* name;
    } kPad[] = {{SDL_SCANCODE_KP_8, "Up"},       {SDL_SCANCODE_KP_2, "Down"},
                {SDL_SCANCODE_KP_4, "Left"},     {SDL_SCANCODE_KP_6, "Right"},
                {SDL_SCANCODE_KP_7, "Home"},     {SDL_SCANCODE_KP_1, "End"},
                {SDL_SCANCODE_KP_9, "PgUp"},     {SDL_SCANCODE_KP_3, "PgDn"},
                {SDL_SCANCODE_KP_0, "Ins"},      {SDL_SCANCODE_KP_PERIOD, "Del"},
                {SDL_SCANCODE_KP_ENTER, "Enter"}};
    for (const auto& pad : kPad) {
        if (pad.sdl != scancode) continue;
        // Enter on the pad types no digit, so Num Lock does not affect it.
        if (num_lock && scancode != SDL_SCANCODE_KP_ENTER) {
            *wants_text = true;
            *out = {0, 0};
            return true;
        }
        KeyName key;
        // The result goes unchecked because each name in kPad is also in kNamedKeys. The modifiers
        // used below are those of the event, not of the parsed name.
        ParseKeyName(pad.name, &key);
        return NamedStroke(key.named, modifiers, out);
    }
    for (int i = 0; i < kNamedKeyCount; ++i) {
        if (kNamedKeys[i].sdl == scancode) return NamedStroke(i, modifiers, out);
    }
    const CharacterKey* key = FindCharacterKey(scancode);
    if (key == nullptr) {
        // Keys beyond the US layout (the ISO key left of Z, number pad
        // operators) still type what the layout gives them.
        if (modifiers & (kWithCtrl | kWithAlt)) return false;
        *wants_text = true;
        *out = {0, 0};
        return true;
    }
    if (modifiers & (kWithCtrl | kWithAlt)) {
        if (letter != 0) {
            // The letter passed in wins over the key's position, so Ctrl follows the user's
            // layout. The key at the US Y position with letter 'z' gives 1Ah and scan code 2Ch, as
            // Ctrl+Z should. A letter outside the US table leaves the position in charge.
            const CharacterKey* by_letter = FindCharacterKey(char32_t(uint8_t(letter)), nullptr);
            if (by_letter != nullptr) key = by_letter;
        }
        return AsciiStroke(*key, false, modifiers & (kWithCtrl | kWithAlt), out);
    }
    *wants_text = true;
    *out = {0, key->scan_code};
    return true;
}

}  // namespace host
