// The keyboard unit on the emulated machine: the key codes of characters
// and extended keys, typing on the user's behalf and the shift state.
#include <gtest/gtest.h>

#include <string>

#include "input/Keyboard.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"

namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
        input::KeyboardInit();
    }
};

TEST_F(KeyboardTest, ReadKeyGivesCharactersAndExtendedCodes) {
    struct Case {
        uint8_t character, scan;
        input::KeyCode code;
    };
    const Case cases[] = {
        {'n', 0x31, 110},
        {'N', 0x31, 78},
        {27, 0x01, input::kKeyEsc},
        {13, 0x1C, 13},
        {0, 0x48, input::kKeyUp},
        {0, 0x3C, input::kKeyF2},
        {0xE0, 0x4D, input::kKeyRight},  // the grey cursor keys
        {0xE0, 0, 0xE0},                 // the character Ó typed by its code
        {0xA7, 0, 0xA7},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::BiosStoreKeystroke(c.character, c.scan));
        EXPECT_EQ(input::ReadKey(), c.code) << int(c.character) << "/" << int(c.scan);
    }
}

TEST_F(KeyboardTest, StuffKeysTypesAndShiftStateKeepsOnlyTheShiftKeys) {
    input::StuffKeys("ab");
    EXPECT_EQ(input::ReadKey(), 'a');
    EXPECT_EQ(input::ReadKey(), 'b');
    // The buffer holds 15 keystrokes; the rest is dropped without a word.
    input::StuffKeys(std::string(20, 'x'));
    EXPECT_EQ(platform::KeyboardBufferedCount(), 15);
    input::FlushKeys();
    EXPECT_FALSE(input::KeyPressed());

    platform::KeyboardHostSetShift(platform::kShiftLeft | platform::kCtrl | platform::kAlt);
    EXPECT_EQ(input::ShiftState(), 2);
    platform::KeyboardHostSetShift(platform::kShiftRight | platform::kShiftLeft);
    EXPECT_EQ(input::ShiftState(), 3);
}

}  // namespace
