// Key names and SDL key presses as the BIOS pairs they put into the buffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/Keys.h"

namespace {

// Checks both routes by which a key becomes a character and scan code pair, and the way back to
// SDL scancodes. The first test turns a written name into a key and the key into a stroke. The
// second passes an SDL scancode with its letter, modifiers and Num Lock state, and the third looks
// up scancodes from names and characters. The first two walk tables whose rows hold the input
// beside the expected result, and no state passes from one test to another.
struct NameCase {
    const char* name;
    int character, scan_code;  // -1: the key is not accepted
};

TEST(KeyNames, GiveTheBiosPairsOfAnEnhancedKeyboard) {
    // Ctrl changes a different half of the pair by key: Ctrl+a keeps scan code 0x1E and gives
    // character 0x01, while Ctrl+Left keeps character 0 and moves the scan code from 0x4B to 0x73.
    // With all three modifiers held, Del gives the Alt code 0xA3. Accented letters are code page
    // 852 bytes, so ř is 0xFD, and € is refused because that page lacks it.
    const NameCase cases[] = {
        {"Enter", 0x0D, 0x1C},
        {"esc", 0x1B, 0x01},
        {"Tab", 0x09, 0x0F},
        {"Shift+Tab", 0, 0x0F},
        {"Backspace", 0x08, 0x0E},
        {"Space", 0x20, 0x39},
        {"F1", 0, 0x3B},
        {"F10", 0, 0x44},
        {"F11", 0, 0x85},
        {"F12", 0, 0x86},
        {"Shift+F2", 0, 0x55},
        {"Ctrl+F3", 0, 0x60},
        {"Alt+F4", 0, 0x6B},
        {"Shift+F12", 0, 0x88},
        {"Up", 0, 0x48},
        {"Down", 0, 0x50},
        {"Left", 0, 0x4B},
        {"Right", 0, 0x4D},
        {"Home", 0, 0x47},
        {"End", 0, 0x4F},
        {"PgUp", 0, 0x49},
        {"PgDn", 0, 0x51},
        {"Ins", 0, 0x52},
        {"Del", 0, 0x53},
        {"Ctrl+Left", 0, 0x73},
        {"Ctrl+Right", 0, 0x74},
        {"Ctrl+Up", 0, 0x8D},
        {"Ctrl+Down", 0, 0x91},
        {"Alt+Up", 0, 0x98},
        {"Menu", 0, 0xB8},
        {"a", 'a', 0x1E},
        {"A", 'A', 0x1E},
        {"Shift+a", 'A', 0x1E},
        {"n", 'n', 0x31},
        {"Ctrl+a", 0x01, 0x1E},
        {"Ctrl+Z", 0x1A, 0x2C},
        {"Ctrl+Shift+Z", 0x1A, 0x2C},
        {"Ctrl+y", 0x19, 0x15},
        {"Alt+x", 0, 0x2D},
        {"Alt+1", 0, 0x78},
        {"Alt+0", 0, 0x81},
        {"1", '1', 0x02},
        {"Shift+1", '!', 0x02},
        {"+", '+', 0x0D},
        {"Ctrl++", -1, -1},
        {"Ctrl+-", 0x1F, 0x0C},
        {"#", '#', 0x04},
        {" ", 0x20, 0x39},
        {"ř", 0xFD, 0},
        {"Ó", 0xE0, 0},
        {"Ctrl+ř", -1, -1},
        {"€", -1, -1},
        {"Ctrl+1", -1, -1},
        {"F13", -1, -1},
        {"Shift+", -1, -1},
        {"ab", -1, -1},
        {"", -1, -1},
        {"\x01", -1, -1},
        {"\xC3", -1, -1},
        {"shift+ctrl+alt+Del", 0, 0xA3},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        host::KeyName key;
        host::KeyStroke stroke;
        // The && keeps KeyStrokeOf away from a name that did not parse, and a refusal at either
        // step counts as not accepted.
        const bool ok = host::ParseKeyName(c.name, &key) && host::KeyStrokeOf(key, &stroke);
        // Character 0 is a valid result, as for F1, so only a negative value marks a refusal.
        ASSERT_EQ(ok, c.character >= 0);
        if (!ok) continue;
        EXPECT_EQ(stroke.character, c.character);
        EXPECT_EQ(stroke.scan_code, c.scan_code);
    }
}

struct SdlCase {
    SDL_Scancode scancode;
    // 0 in the rows for keys that are not letters, digits included.
    char letter;
    uint8_t modifiers;
    bool num_lock;
    bool accepted, wants_text;
    int character, scan_code;
};

TEST(SdlKeys, CharacterKeysWaitForTheirTextOtherKeysGiveTheirPair) {
    using host::kWithAlt, host::kWithCtrl, host::kWithShift;
    // The letter, not the key's position, decides the pair: scancode Y with 'z' and Ctrl gives
    // 0x1A, 0x2C, the same as Ctrl+Z by name. Keypad 8 is the Up arrow, 0x48, with Num Lock off,
    // and a text key with scan code 0 with it on.
    const SdlCase cases[] = {
        {SDL_SCANCODE_A, 'a', 0, false, true, true, 0, 0x1E},
        {SDL_SCANCODE_A, 'a', kWithShift, false, true, true, 0, 0x1E},
        {SDL_SCANCODE_A, 'a', kWithCtrl, false, true, false, 0x01, 0x1E},
        {SDL_SCANCODE_A, 'a', kWithAlt, false, true, false, 0, 0x1E},
        // A German or Czech layout has Z where the US layout has Y.
        {SDL_SCANCODE_Y, 'z', kWithCtrl, false, true, false, 0x1A, 0x2C},
        {SDL_SCANCODE_Z, 'z', kWithCtrl | kWithShift, false, true, false, 0x1A, 0x2C},
        {SDL_SCANCODE_Y, 'y', kWithCtrl, false, true, false, 0x19, 0x15},
        {SDL_SCANCODE_LEFT, 0, kWithCtrl, false, true, false, 0, 0x73},
        {SDL_SCANCODE_DOWN, 0, kWithCtrl, false, true, false, 0, 0x91},
        {SDL_SCANCODE_2, 0, 0, false, true, true, 0, 0x03},
        {SDL_SCANCODE_RETURN, 0, 0, false, true, false, 0x0D, 0x1C},
        {SDL_SCANCODE_ESCAPE, 0, 0, false, true, false, 0x1B, 0x01},
        {SDL_SCANCODE_F2, 0, 0, false, true, false, 0, 0x3C},
        {SDL_SCANCODE_F3, 0, kWithShift, false, true, false, 0, 0x56},
        {SDL_SCANCODE_LEFT, 0, 0, false, true, false, 0, 0x4B},
        {SDL_SCANCODE_KP_8, 0, 0, false, true, false, 0, 0x48},
        {SDL_SCANCODE_KP_8, 0, 0, true, true, true, 0, 0},
        {SDL_SCANCODE_KP_ENTER, 0, 0, true, true, false, 0x0D, 0x1C},
        {SDL_SCANCODE_NONUSBACKSLASH, 0, 0, false, true, true, 0, 0},
        {SDL_SCANCODE_NONUSBACKSLASH, 0, kWithCtrl, false, false, false, 0, 0},
        {SDL_SCANCODE_1, 0, kWithCtrl, false, false, false, 0, 0},
    };
    for (const SdlCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        host::KeyStroke stroke;
        bool wants_text = false;
        ASSERT_EQ(
            host::SdlKeyStroke(c.scancode, c.letter, c.modifiers, c.num_lock, &stroke, &wants_text),
            c.accepted);
        // A refused press has no pair to compare.
        if (!c.accepted) continue;
        EXPECT_EQ(wants_text, c.wants_text);
        EXPECT_EQ(stroke.character, c.character);
        EXPECT_EQ(stroke.scan_code, c.scan_code);
    }
}

TEST(SdlKeys, EveryNamedKeyAndUsCharacterHasAnSdlKey) {
    for (const char* name : {"Enter", "Esc", "F1", "F12", "Up", "Del", "Menu"}) {
        host::KeyName key;
        ASSERT_TRUE(host::ParseKeyName(name, &key));
        EXPECT_NE(host::NamedKeySdlScancode(key.named), SDL_SCANCODE_UNKNOWN) << name;
    }
    // Starts as true so that the check after 'q' proves the call wrote false; '?' must then turn
    // it back to true.
    bool shifted = true;
    EXPECT_EQ(host::CharacterSdlScancode('q', &shifted), SDL_SCANCODE_Q);
    EXPECT_FALSE(shifted);
    EXPECT_EQ(host::CharacterSdlScancode('?', &shifted), SDL_SCANCODE_SLASH);
    EXPECT_TRUE(shifted);
    // A letter outside the US layout has no key there, so only the returned scancode is checked.
    EXPECT_EQ(host::CharacterSdlScancode(U'ř', &shifted), SDL_SCANCODE_UNKNOWN);
}

}  // namespace
