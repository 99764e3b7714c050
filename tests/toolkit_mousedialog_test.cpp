// The mouse settings dialog, driven through its real polled loop by a
// script: which settings are in force when it closes, the test with its
// question, the window's size with and without the save button, the save
// into "[mys]" keeping the rest of the configuration file, and the save
// button's hint naming that file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/VideoMemory.h"
#include "storage/Config.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/MouseDialog.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 640;

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(dir, error)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Places of the controls in the 640 x 480 mode (window at 229, 149).
constexpr const char* kMotionBox = "238 269";
constexpr const char* kSwapBox = "238 282";
constexpr const char* kTestButton = "240 297";
constexpr const char* kCancelButton = "380 297";
constexpr const char* kConfirmButton = "240 313";
constexpr const char* kSaveButton = "240 329";

std::string Click(const char* at, const char* button = "left") {
    return std::string("click ") + button + " " + at + "\n";
}

struct Settings {
    uint16_t x = 9, y = 9;
    bool scaling = false, swap = false;
    bool operator==(const Settings&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "(" << s.x << ", " << s.y << ", scaling " << s.scaling << ", swap " << s.swap
               << ")";
}

Settings InForce() {
    Settings s;
    input::GetMickeyRatio(s.x, s.y);
    s.scaling = input::MotionScaling();
    s.swap = input::SwapButtons();
    return s;
}
void Set(const Settings& s) {
    input::SetMotionScaling(s.scaling);
    input::SwapButtons() = s.swap;
    input::SetMickeyRatio(s.x, s.y);
}

class MouseDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartToolkitInNewDirectory("mouse", &dir_));
        storage::ConfigUnitInit();
        storage::SetConfigFileName("ZUVROL.CFG");
        support::FillPattern();
        support::ShowPointerAt(600, 450);
    }
    void TearDown() override {
        support::StopScript();
        fs::remove_all(ConfigDirectory());
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    static void Run(bool with_save, const std::string& script) {
        support::DriveScript(script);
        toolkit::MouseSettingsDialog(with_save);
        EXPECT_EQ(support::ScriptStepsLeft(), 0u);
        support::StopScript();
    }
    // Where the configuration file of every run lives.
    static std::string ConfigDirectory() {
        return std::string(getenv("XDG_CONFIG_HOME")) + "/zuvrol";
    }
    std::string dir_;
};

TEST_F(MouseDialogTest, TheSettingsInForceWhenTheDialogCloses) {
    struct Case {
        const char* name;
        Settings start;
        std::string script;
        Settings end;
    };
    const Settings start{20, 30, false, false};
    const Case cases[] = {
        {"Esc at once", start, "key Esc\n", start},
        {"arrow keys, then Enter",
         start,
         "key Right\nkey Right\nkey Right\nkey Up\nkey Up\nkey Down\nkey Enter\n",
         {23, 31, false, false}},
        {"arrows stop at the ends",
         {1, 100, true, false},
         "key Left\nkey Up\nkey Enter\n",
         {1, 100, true, false}},
        {"check boxes, then confirm",
         start,
         Click(kMotionBox) + Click(kSwapBox) + Click(kConfirmButton),
         {20, 30, true, true}},
        {"check boxes and keys, then cancel", start,
         Click(kMotionBox) + "key Right\n" + Click(kCancelButton), start},
        // After a test answered no the buttons are not exchanged, so the
        // left click reaches the confirm button, which applies the boxes.
        {"test answered no, then confirm",
         start,
         Click(kSwapBox) + Click(kTestButton) + "key Esc\n" + Click(kConfirmButton),
         {20, 30, false, true}},
        // After a test answered yes the buttons are exchanged: the right
        // button clicks, and cancel goes back to the start.
        {"test answered yes, then cancel", start,
         Click(kSwapBox) + "key Right\n" + Click(kTestButton) + "key Enter\n" +
             Click(kCancelButton, "right"),
         start},
        {"test answered yes, then Esc keeps nothing",
         {9, 9, true, false},
         Click(kMotionBox) + Click(kTestButton) + "key Enter\nkey Esc\n",
         {9, 9, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.start);
        Run(false, c.script);
        EXPECT_EQ(InForce(), c.end);
        // Every application centres the pointer.
        EXPECT_EQ(input::Mouse().x, 319);
        EXPECT_EQ(input::Mouse().y, 239);
    }
}

TEST_F(MouseDialogTest, AnArrowKeyStepWipesTheLongerOldNumber) {
    // 10 -> 9 and 100 -> 99 by keys look exactly like a dialog opened at 9
    // and 99: no piece of the old digits stays under the sliders.
    Set({10, 100, false, false});
    Run(false, "move 600 450\nkey Left\nkey Down\nshot stepped.png\nkey Esc\n");
    Set({9, 99, false, false});
    Run(false, "move 600 450\nshot fresh.png\nkey Esc\n");
    const host::Picture stepped =
        support::Crop(support::ReadIndexedPng("stepped.png"), 229, 149, 409, 324);
    const host::Picture fresh =
        support::Crop(support::ReadIndexedPng("fresh.png"), 229, 149, 409, 324);
    EXPECT_TRUE(stepped.indices == fresh.indices);
}

TEST_F(MouseDialogTest, TheWindowIsTallerByTheSaveButtonAndTheScreenComesBack) {
    for (const bool with_save : {false, true}) {
        SCOPED_TRACE(with_save);
        const std::vector<uint8_t> before = support::BareScreen();
        Run(with_save, "move 600 450\nshot open.png\nkey Esc\n");
        host::Picture open = support::ReadIndexedPng("open.png");
        ASSERT_EQ(open.indices.size(), before.size());
        // Only what lies above the pointer counts.
        std::copy(before.begin() + 440 * kWidth, before.end(), open.indices.begin() + 440 * kWidth);
        const support::ChangedBox box = support::Changed(before, open.indices);
        EXPECT_EQ(box.x1, 229);
        EXPECT_EQ(box.y1, 149);
        EXPECT_EQ(box.x2, 409);
        EXPECT_EQ(box.y2, with_save ? 149 + 191 : 149 + 175);
        input::HidePointer();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::Vram()));
        input::ShowPointer();
    }
}

TEST_F(MouseDialogTest, SavingWritesTheMouseSectionAndKeepsTheRest) {
    const std::string kept = "[VESA]\r\nfrekvence=75\r\n[jine]\r\nklic=1\r\n";
    fs::create_directories(ConfigDirectory());
    std::ofstream(ConfigDirectory() + "/ZUVROL.CFG", std::ios::binary) << kept;
    Set({20, 30, false, false});
    Run(true, "key Right\n" + Click(kSwapBox) + Click(kSaveButton));
    EXPECT_EQ(InForce(), (Settings{21, 30, false, true}));
    std::ifstream in(ConfigDirectory() + "/ZUVROL.CFG", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file.substr(0, kept.size()), kept);
    EXPECT_NE(file.find("[mys]\r\nx-citlivost=21\r\ny-citlivost=30\r\nkorekce pohybu=0\r\n"
                        "zamena tlacitek=1\r\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(std::distance(fs::directory_iterator(ConfigDirectory()), {}), 1);
}

TEST_F(MouseDialogTest, TheSaveButtonsHintNamesTheConfigurationFile) {
    Run(true, Click(kSaveButton, "right") + "move 600 450\nshot hint.png\nkey Esc\nkey Esc\n");
    const host::Picture part =
        support::Crop(support::ReadIndexedPng("hint.png"), 150, 149, 409, 348);
    EXPECT_TRUE(support::MatchesGolden("mousedialog_save_hint", part));
}

// A save that cannot be kept (the file-size limit, a read-only or a full
// configuration directory) says so in a box, and the dialog's values stay
// in force for the run; the old file stays as it was.
TEST_F(MouseDialogTest, ASaveThatFailsSaysSoAndTheValuesStayInForce) {
    const bool root = geteuid() == 0;
    enum class Place { SizeLimit, ReadOnly, Full };
    for (const Place place : {Place::SizeLimit, Place::ReadOnly, Place::Full}) {
        SCOPED_TRACE(int(place));
        const std::string config = ConfigDirectory();
        fs::create_directories(config);
        const std::string kept = "[jine]\r\nklic=1\r\n";
        bool mounted = false;
        if (place == Place::SizeLimit || (place == Place::ReadOnly && !root)) {
            std::ofstream(config + "/ZUVROL.CFG", std::ios::binary) << kept;
        } else if (!root) {
            continue;  // a full file system of one's own needs root to mount
        } else {
            // A tmpfs of one page over the directory: read-only, or filled.
            const unsigned long flags = place == Place::ReadOnly ? MS_RDONLY : 0;
            if (mount("tmpfs", config.c_str(), "tmpfs", flags, "size=4k,mode=0755") != 0) {
                GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
            }
            mounted = true;
            if (place == Place::Full) {
                std::ofstream fill(config + "/fill", std::ios::binary);
                const std::string page(4096, 'x');
                for (int i = 0; i < 8 && fill; ++i) fill << page << std::flush;
            }
        }
        if (place == Place::ReadOnly && !root) chmod(config.c_str(), 0555);
        const std::vector<std::string> before = Listing(config);
        const std::string old_contents = Contents(config + "/ZUVROL.CFG");

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (place == Place::SizeLimit) {
            rlimit small = saved;
            small.rlim_cur = 20;  // the old file fits, the new one does not
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        Set({20, 30, false, false});
        // The box waits for its Enter (every step is used); under the limit
        // no screenshot can be written, elsewhere it shows the text.
        const bool shoot = place != Place::SizeLimit;
        Run(true, "key Right\n" + Click(kSwapBox) + Click(kSaveButton) +
                      (shoot ? "shot failed.png\n" : "") + "key Enter\n");
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(InForce(), (Settings{21, 30, false, true}));
        EXPECT_EQ(Listing(config), before);
        EXPECT_EQ(Contents(config + "/ZUVROL.CFG"), old_contents);
        if (shoot) {
            const host::Picture box =
                support::Crop(support::ReadIndexedPng("failed.png"), 100, 170, 540, 262);
            EXPECT_TRUE(support::MatchesGolden("mousedialog_save_failed", box));
        }
        if (mounted) umount2(config.c_str(), MNT_DETACH);
        chmod(config.c_str(), 0755);
        fs::remove_all(config);
    }
}

}  // namespace
