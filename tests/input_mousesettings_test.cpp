// The mouse settings read from "[mys]" at start-up and given to the driver,
// and saved without disturbing the rest of the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/MouseSettings.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "storage/Config.h"
#include "tests/support/Support.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own home and configuration directories under a temporary one, so the user's
// real settings are neither read nor changed.
class MouseSettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The work directory has to exist before Boot names it as the machine's current directory.
        fs::create_directories(root_ / "work");
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
        Boot();
    }

    // A fresh machine up to the point where the settings are loaded.
    void Boot() {
        // The saved configuration goes too, so a test that needs a file must write it after Boot.
        fs::remove_all(root_ / "xdg");
        platform::MachineOptions options;
        options.host_current_directory = (root_ / "work").string();
        ASSERT_TRUE(platform::MachineReset(options));
        storage::ConfigUnitInit();
        storage::SetConfigFileName("ZUVROL.CFG");
        input::KeyboardInit();
        display::DisplayInit();
        // No graphics mode is set in these tests, so the screen size is put in by hand before
        // MouseStartup, which takes the pointer's range from it.
        display::Display().ScreenMaxX = 639;
        display::Display().ScreenMaxY = 479;
        input::MouseInit();
        input::MouseStartup();
    }

    fs::path ConfigPath() const { return root_ / "xdg/zuvrol/ZUVROL.CFG"; }
    // Replaces the whole file. Binary mode keeps the \r\n pairs as given, and the temporary stream
    // closes at the end of the statement, so the bytes are there for the next reader.
    void SetConfig(const std::string& bytes) const {
        fs::create_directories(ConfigPath().parent_path());
        std::ofstream(ConfigPath(), std::ios::binary) << bytes;
    }
    // Returns an empty string if the file does not exist.
    std::string Config() const {
        std::ifstream in(ConfigPath(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Must stay above root_, since members are initialised in the order of declaration and root_
    // copies its path.
    support::TempDir temp_{"zuvrol-mys"};
    const fs::path root_ = temp_.path;
};

TEST_F(MouseSettingsTest, LoadedAndGivenToTheDriver) {
    struct Case {
        const char* file;  // null: no file at all
        uint16_t ratio_x, ratio_y;
        bool scaling, swap;
    };
    // Section names match in either case. 1, ano and t mean yes, while an empty value or a blank
    // before the 1 means no. Numbers allow that blank and a $ for hexadecimal; 70000 is cut to
    // 65535, and a word leaves the default 9.
    const Case cases[] = {
        {nullptr, 9, 9, false, false},
        {"[VESA]\r\nfrekvence=75\r\n", 9, 9, false, false},
        {"[mys]\r\nx-citlivost=50\r\ny-citlivost=60\r\nkorekce pohybu=1\r\nzamena tlacitek=1\r\n",
         50, 60, true, true},
        {"[MYS]\r\nkorekce pohybu=ano\r\nzamena tlacitek=t\r\n", 9, 9, true, true},
        {"[mys]\r\nkorekce pohybu=ne\r\n", 9, 9, false, false},
        {"[mys]\r\nkorekce pohybu=\r\nzamena tlacitek= 1\r\n", 9, 9, false, false},
        {"[mys]\r\nx-citlivost=70000\r\ny-citlivost=$0001\r\n", 65535, 1, false, false},
        {"[mys]\r\nx-citlivost=rychle\r\ny-citlivost= 12\r\n", 9, 12, false, false},
    };
    for (const Case& c : cases) {
        // Starting afresh keeps one case's settings from passing for the defaults of the next.
        Boot();
        if (c.file != nullptr) SetConfig(c.file);
        const char* what = c.file != nullptr ? c.file : "(no file)";
        input::LoadMouseSettings();
        EXPECT_EQ(input::MickeyRatioX(), c.ratio_x) << what;
        EXPECT_EQ(input::MickeyRatioY(), c.ratio_y) << what;
        EXPECT_EQ(input::MotionScaling(), c.scaling) << what;
        EXPECT_EQ(input::SwapButtons(), c.swap) << what;
        const platform::MouseDriverState& driver = platform::MouseDriverInspect();
        EXPECT_EQ(driver.ratio_x, c.ratio_x) << what;
        EXPECT_EQ(driver.ratio_y, c.ratio_y) << what;
        // Scaling widens the driver's range eight times; the pointer is
        // centred either way.
        const int scale = c.scaling ? 8 : 1;
        EXPECT_EQ(driver.max_x, 639 * scale) << what;
        EXPECT_EQ(driver.max_y, 479 * scale) << what;
        EXPECT_EQ(driver.x, 319 * scale) << what;
        EXPECT_EQ(driver.y, 239 * scale) << what;
    }
}

// The first save adds the section after a blank line; the second changes its values in place, with
// no second [mys] and the other section untouched.
TEST_F(MouseSettingsTest, SavedBesideTheOtherSections) {
    SetConfig("[VESA]\r\nfrekvence=75\r\n");
    input::SaveMouseSettings();
    EXPECT_EQ(Config(),
              "[VESA]\r\nfrekvence=75\r\n\r\n[mys]\r\nx-citlivost=9\r\ny-citlivost=9\r\n"
              "korekce pohybu=0\r\nzamena tlacitek=0\r\n");

    input::SetMotionScaling(true);
    input::SwapButtons() = true;
    input::SetMickeyRatio(100, 1);
    input::SaveMouseSettings();
    EXPECT_EQ(Config(),
              "[VESA]\r\nfrekvence=75\r\n\r\n[mys]\r\nx-citlivost=100\r\ny-citlivost=1\r\n"
              "korekce pohybu=1\r\nzamena tlacitek=1\r\n");

    // The mouse unit is started again without Boot, which would delete the file just saved.
    input::MouseInit();
    input::MouseStartup();
    input::LoadMouseSettings();
    EXPECT_EQ(input::MickeyRatioX(), 100);
    EXPECT_TRUE(input::MotionScaling());
    EXPECT_TRUE(input::SwapButtons());
}

}  // namespace
