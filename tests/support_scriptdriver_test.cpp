// The in-process script driver that the dialog tests stand on.
#include <gtest/gtest.h>

#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "tests/support/ScriptDriver.h"

namespace {

// Plays short scripts of pointer and key steps against a freshly reset machine and reads the
// results through its own keyboard and mouse calls.
class ScriptDriverTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{})); }
    void TearDown() override { support::StopScript(); }
};

TEST_F(ScriptDriverTest, DeliversStepsAtThePolls) {
    support::DriveScript("move 100 50\npress left\nkey a\nkey Esc\n");
    EXPECT_EQ(platform::DosRawInput(), 'a');
    // Esc reads as 27. The left button was pressed ahead of both keys and never released, so it
    // still reads as 1 below.
    EXPECT_EQ(platform::DosRawInput(), 27);
    uint16_t buttons = 0, x = 0, y = 0;
    platform::MouseGetState(&buttons, &x, &y);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(support::ScriptStepsLeft(), 0u);
}

TEST_F(ScriptDriverTest, ARunOutScriptFailsInsteadOfHanging) {
    // The first read takes the only key; the second must end the child process with code 3, not
    // wait forever.
    EXPECT_EXIT(
        {
            support::DriveScript("key a\n");
            platform::DosRawInput();
            platform::DosRawInput();
        },
        ::testing::ExitedWithCode(3), "script is used up");
}

}  // namespace
