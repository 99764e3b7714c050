// Refresh-rate control against the emulated adapter: the rate the monitor
// reports over DDC, the CRTC timing, and the whole decision inside
// SetGraphicsMode with its text-screen prompt and the rate written back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Refresh.h"
#include "input/Keyboard.h"
#include "platform/AdapterProfiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "storage/Config.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"

namespace fs = std::filesystem;
using display::Refresh;

namespace {

// An EDID block 0 with only the parts the refresh control reads.
struct Monitor {
    // The two bytes of established timings; 0 means that the monitor lists none.
    uint8_t established_1 = 0, established_2 = 0;
    // Pairs in the order they are written; the block has room for eight, from 0x26 to 0x35.
    std::vector<std::pair<uint8_t, uint8_t>> standard;  // b1, b2
    // A negative low limit means that no range descriptor is written.
    int range_low = -1, range_high = -1;
    // Slot 0 already carries a descriptor of another kind, so the default puts the range behind it
    // and the search has to pass over the first one.
    int range_slot = 1;  // which of the four descriptors holds the range
    int second_range_low = -1, second_range_high = -1;  // in slot 3
};

// Lays out the 128 bytes from a Monitor. What is not set here, header and checksum included, stays
// 0.
std::vector<uint8_t> Edid(const Monitor& m) {
    std::vector<uint8_t> e(128, 0);
    e[0x23] = m.established_1;
    e[0x24] = m.established_2;
    // An unused standard timing is the pair 01h 01h. The whole area is filled first and real
    // entries then overwrite it from the front.
    for (size_t at = 0x26; at < 0x36; ++at) e[at] = 0x01;  // unused entries
    for (size_t i = 0; i < m.standard.size(); ++i) {
        e[0x26 + 2 * i] = m.standard[i].first;
        e[0x27 + 2 * i] = m.standard[i].second;
    }
    // Descriptors are 18 bytes long from 0x36 on, so slot 3 starts at 0x6C. The tag FDh in byte 3
    // marks the range limits, with the lowest and highest vertical rate in bytes 5 and 6.
    auto range = [&](int slot, int low, int high) {
        uint8_t* d = e.data() + 0x36 + 18 * slot;
        d[3] = 0xFD;
        d[5] = uint8_t(low);
        d[6] = uint8_t(high);
    };
    // A descriptor that is not a range limit stands before it.
    e[0x36 + 3] = 0xFC;
    if (m.range_low >= 0) range(m.range_slot, m.range_low, m.range_high);
    if (m.second_range_low >= 0) range(3, m.second_range_low, m.second_range_high);
    return e;
}

// Bits of the first established timings byte, the first member of Monitor.
constexpr uint8_t k640x480at72 = 0x08, k640x480at75 = 0x04;
// A standard timing stores the width as width / 8 - 31, so 640 becomes 49.
constexpr uint8_t k640 = (640 / 8) - 31;
// The aspect code fills the top two bits of the second byte. The low six hold the rate minus 60,
// so kAspect4x3 | 25 means 4:3 at 85 Hz.
constexpr uint8_t kAspect4x3 = 0x40, kAspect5x4 = 0x80, kAspect16x9 = 0xC0;

// Returns the bytes unchanged, so line ends can be compared exactly. A file that does not exist
// gives an empty string.
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class RefreshTest : public testing::Test {
  protected:
    // The environment is pointed into the temporary directory before the machine and the
    // configuration unit start, so the tests never touch the user's own settings.
    void SetUp() override {
        fs::create_directories(root_ / "work");
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
        platform::MachineOptions options;
        options.host_current_directory = (root_ / "work").string();
        ASSERT_TRUE(platform::MachineReset(options));
        storage::ConfigUnitInit();
        storage::SetConfigFileName("ZUVROL.CFG");
        display::RefreshInit();
        input::KeyboardInit();
        UseAdapter([](platform::AdapterProfile&) {});
    }
    // Removes the hooks so that a prompt hook does not act in the next test.
    void TearDown() override { platform::SetHostHooks({}); }
    // The vbe3 adapter, changed by the test, with a few more modes of
    // small and double-scanned geometries.
    void UseAdapter(const std::function<void(platform::AdapterProfile&)>& change) {
        platform::AdapterProfile profile;
        ASSERT_TRUE(platform::AdapterByName("vbe3", &profile));
        for (const auto& [number, width, height] :
             {std::tuple{0x11C, 640, 350}, {0x120, 160, 60}, {0x121, 160, 75}}) {
            // An existing entry serves as the template, so the added modes differ from it only in
            // number and size.
            platform::VbeModeProfile mode = profile.modes[1];
            mode.number = uint16_t(number);
            mode.width = uint16_t(width);
            mode.height = uint16_t(height);
            profile.modes.push_back(mode);
        }
        // Runs after the extra modes are appended, so a change that loops over the modes reaches
        // them too. A change may also replace the whole profile.
        change(profile);
        platform::SelectAdapter(profile);
        // DisplayInit puts the text maxima back, so SetScreen has to follow UseAdapter, not come
        // before it.
        display::DisplayInit();
    }
    // Builds the profile anew from vbe3, which discards earlier changes to the adapter, and limits
    // the clock of one mode only.
    void SetMaxPixelClock(uint16_t mode, uint32_t hz) {
        UseAdapter([&](platform::AdapterProfile& p) {
            for (auto& m : p.modes) {
                if (m.number == mode) m.max_pixel_clock = hz;
            }
        });
    }
    // Sets just the geometry that the timing and monitor functions read, without a mode change.
    void SetScreen(uint16_t width, uint16_t height) {
        display::Display().ScreenMaxX = uint16_t(width - 1);
        display::Display().ScreenMaxY = uint16_t(height - 1);
    }
    fs::path ConfigPath() const { return root_ / "xdg/zuvrol/ZUVROL.CFG"; }
    void SetConfig(const std::string& bytes) const {
        fs::create_directories(ConfigPath().parent_path());
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before anything reads it.
        std::ofstream(ConfigPath(), std::ios::binary) << bytes;
    }
    std::string Config() const { return ReadHostFile(ConfigPath()); }

    // Must be declared before root_, which is initialised from its path; members are initialised
    // in the order of declaration.
    support::TempDir temp_{"zuvrol-refresh"};
    const fs::path root_ = temp_.path;
};

// The block's multi-byte fields are little-endian and some start at odd offsets, such as 0x0D and
// 0x11, so they are put together from bytes.
uint16_t Word(const uint8_t* block, size_t at) { return uint16_t(block[at] | block[at + 1] << 8); }
uint32_t Dword(const uint8_t* block, size_t at) {
    return Word(block, at) | uint32_t(Word(block, at + 2)) << 16;
}

// Computes the timing for several geometries and compares the block field by field, then repeats
// it with a clock limit just too low.
TEST_F(RefreshTest, CrtcTimings) {
    struct Case {
        uint16_t mode, width, height, rate;
        uint16_t h_total, h_sync_start, h_sync_end, v_total, v_sync_start, v_sync_end;
        uint8_t flags;
        uint32_t wanted_clock;
    };
    // The wanted clock is h_total x v_total x rate: 808 x 514 x 75 = 31,148,400. The total of
    // lines is the height times 1.07, rounded to even: 480 gives 513.6 and so 514. The three low
    // modes are double-scanned, which sets bit 0 of the flags and doubles the lines first: 350
    // gives 700 x 1.07 = 749.
    const Case cases[] = {
        {0x101, 640, 480, 75, 808, 656, 688, 514, 488, 494, 0x0C, 31'148'400},
        {0x105, 1024, 768, 70, 1296, 1040, 1088, 822, 780, 789, 0x0C, 74'571'840},
        {0x11C, 640, 350, 70, 808, 656, 688, 749, 711, 719, 0x0D, 42'363'440},
        // Narrow and short screens pull the sync pulses back into the totals.
        {0x120, 160, 60, 60, 200, 168, 176, 128, 122, 124, 0x0D, 1'536'000},
        // 150 lines x 1.07 = 160.5 rounds to the even 160.
        {0x121, 160, 75, 60, 200, 168, 176, 160, 153, 156, 0x0D, 1'920'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A limit of exactly the wanted clock passes; one hertz less fails.
        SetMaxPixelClock(c.mode, c.wanted_clock);
        SetScreen(c.width, c.height);
        uint8_t block[display::kCrtcBlockBytes];
        // A fill value that is neither 0 nor expected in the reserved part, so a stray write there
        // can be seen.
        std::memset(block, 0xEE, sizeof block);
        // The rate is both input and result: ComputeCrtcTiming leaves it alone on success and sets
        // it to 0 when it refuses.
        Refresh().RefreshRate = c.rate;
        display::ComputeCrtcTiming(block, c.mode);
        ASSERT_EQ(Refresh().RefreshRate, c.rate);
        EXPECT_EQ(Word(block, 0x00), c.h_total);
        EXPECT_EQ(Word(block, 0x02), c.h_sync_start);
        EXPECT_EQ(Word(block, 0x04), c.h_sync_end);
        EXPECT_EQ(Word(block, 0x06), c.v_total);
        EXPECT_EQ(Word(block, 0x08), c.v_sync_start);
        EXPECT_EQ(Word(block, 0x0A), c.v_sync_end);
        EXPECT_EQ(block[0x0C], c.flags);
        uint32_t closest = 0;
        // The block must hold the clock the adapter can really produce, which may differ from the
        // one wanted, so the expected value is asked from the adapter.
        ASSERT_EQ(platform::VbeClosestPixelClock(c.wanted_clock, c.mode, &closest),
                  platform::kVbeOk);
        EXPECT_EQ(Dword(block, 0x0D), closest);
        // The rate is stored in units of 0.01 Hz, so 75 Hz becomes 7500.
        EXPECT_EQ(Word(block, 0x11), c.rate * 100);
        EXPECT_EQ(block[0x13], 0xEE);  // the reserved part is not touched

        // The rate is still c.rate from the successful run, so the 0 below can only come from this
        // refusal.
        SetMaxPixelClock(c.mode, c.wanted_clock - 1);
        SetScreen(c.width, c.height);
        display::ComputeCrtcTiming(block, c.mode);
        EXPECT_EQ(Refresh().RefreshRate, 0);
    }
}

// Each case must end with a rate of 0, the sign that no timing can be used.
TEST_F(RefreshTest, CrtcTimingRefusals) {
    uint8_t block[display::kCrtcBlockBytes] = {};
    struct Case {
        const char* what;
        uint16_t mode, rate;
        std::function<void(platform::AdapterProfile&)> adapter;
    };
    const Case cases[] = {
        {"4F0Bh fails", 0x101, 75, [](platform::AdapterProfile& p) { p.pixel_clock = false; }},
        // 1296 x 60000 x 822 needs more than 32 bits: it must not wrap to a
        // clock the adapter would take.
        {"clock beyond 32 bits", 0x105, 60000,
         [](platform::AdapterProfile& p) {
             for (auto& m : p.modes) m.max_pixel_clock = 0;
         }},
        // 700 Hz is 70000 in the block's 16-bit 0.01 Hz field.
        {"rate beyond the block's field", 0x101, 700,
         [](platform::AdapterProfile& p) {
             // The limit is lifted to the maximum because the clock, 808 x 514 x 700 =
             // 290,718,400, would fit in 32 bits. Only the 16-bit rate field, at most 65535,
             // stands in the way.
             for (auto& m : p.modes) m.max_pixel_clock = 0xFFFFFFFF;
         }},
    };
    for (const Case& c : cases) {
        UseAdapter(c.adapter);
        // The geometry must match the mode, since the timing is computed from the screen maxima.
        SetScreen(c.mode == 0x105 ? 1024 : 640, c.mode == 0x105 ? 768 : 480);
        Refresh().RefreshRate = c.rate;
        display::ComputeCrtcTiming(block, c.mode);
        EXPECT_EQ(Refresh().RefreshRate, 0) << c.what;
    }
}

// Feeds made-up monitor data to FindDdcRefresh and checks the rate chosen for a mode and a wish.
TEST_F(RefreshTest, RateFromTheMonitor) {
    struct Case {
        const char* what;
        Monitor monitor;
        uint16_t mode, width, height, wanted, expected;
    };
    // An established timing that reaches the wish ends the search: 75 for a wish of 60, although
    // 85 is listed as well. Otherwise standard timings of the same size may raise the best rate,
    // and the range then limits it: for a wish of 100 the best is 85 and a top of 80 gives 80. A
    // result under 60 counts as 0.
    const Case cases[] = {
        {"no wish", {k640x480at75}, 0x101, 640, 480, 0, 0},
        {"established timing beyond the wish, standard timings skipped",
         {k640x480at75, 0, {{k640, kAspect4x3 | 25}}, 50, 120},
         0x101,
         640,
         480,
         60,
         75},
        {"standard timing meets the wish",
         {k640x480at75, 0, {{k640, kAspect4x3 | 25}}},
         0x101,
         640,
         480,
         85,
         85},
        {"range limit caps the best",
         {k640x480at75, 0, {{k640, kAspect4x3 | 25}}, 50, 80},
         0x101,
         640,
         480,
         100,
         80},
        {"nothing usable", {}, 0x101, 640, 480, 75, 0},
        {"72 Hz established", {k640x480at72}, 0x101, 640, 480, 75, 72},
        {"aspect code 0 is not considered", {0, 0, {{k640, 25}}}, 0x101, 640, 480, 85, 0},
        {"5:4 of 640 is 512 lines, not 480",
         {0, 0, {{k640, kAspect5x4 | 25}}},
         0x101,
         640,
         480,
         85,
         0},
        {"best standard timing below the wish",
         {0, 0, {{k640, kAspect4x3 | 12}, {k640, kAspect4x3 | 15}}},
         0x101,
         640,
         480,
         85,
         75},
        {"16:9 standard timing",
         {0, 0, {{1280 / 8 - 31, kAspect16x9 | 0}}},
         0x1FF,
         1280,
         720,
         60,
         60},
        {"lowest rate of the range lifts the best", {0, 0, {}, 65, 90}, 0x101, 640, 480, 70, 65},
        {"below 60 Hz is no answer", {0, 0, {}, 50, 55}, 0x101, 640, 480, 70, 0},
        {"only the first range descriptor counts",
         {k640x480at75, 0, {}, 50, 70, 2, 50, 120},
         0x101,
         640,
         480,
         100,
         70},
        {"800 x 600 established", {0, 0xC0}, 0x103, 800, 600, 75, 75},
        {"1024 x 768 at 70 Hz", {0, 0x04}, 0x105, 1024, 768, 75, 70},
        {"established timings of another mode", {0, 0xC6}, 0x101, 640, 480, 75, 0},
    };
    for (const Case& c : cases) {
        UseAdapter([&](platform::AdapterProfile& p) { p.edid = Edid(c.monitor); });
        SetScreen(c.width, c.height);
        // Compared after each call, so the buffer for the monitor data must be released whether or
        // not a rate was found.
        const size_t free_before = platform::HeapMemAvail();
        EXPECT_EQ(display::FindDdcRefresh(c.mode, c.wanted), c.expected) << c.what;
        EXPECT_EQ(platform::HeapMemAvail(), free_before) << c.what;
    }
    // An adapter without DDC gives no monitor data, and the answer is 0 as for a monitor with
    // nothing usable.
    UseAdapter([](platform::AdapterProfile& p) { p.ddc = false; });
    SetScreen(640, 480);
    EXPECT_EQ(display::FindDdcRefresh(0x101, 75), 0);
    UseAdapter([](platform::AdapterProfile&) {});
    SetScreen(640, 480);
    // A heap of 100 bytes cannot hold the 128-byte block. The function must then answer 0 and not
    // end the program.
    platform::HeapReset(100);
    EXPECT_EQ(display::FindDdcRefresh(0x101, 75), 0);
}

// Keys typed at the prompt: one keystroke per wait of the raw key read,
// so that the prompt's flush of the keyboard buffer cannot swallow them.
struct PromptKeys {
    std::vector<std::pair<uint8_t, uint8_t>> queue;  // character, scan code
    // Index of the next key to type; equal to the queue's size once all have been typed.
    size_t next = 0;
    bool asked = false;
    // Recorded at the first wait, because by the time SetGraphicsMode returns the screen is in
    // graphics mode again.
    bool asked_in_text_mode = false;
};
// Global because TypeAtPrompt receives nothing but the kind of poll. Tests assign a new object
// before each use.
PromptKeys prompt_keys;

void TypeAtPrompt(platform::PollKind kind) {
    // Waits until the previous key has been taken, so the keys arrive one at a time and in order.
    if (kind != platform::PollKind::RawKey || platform::KeyboardBufferedCount() > 0) return;
    if (!prompt_keys.asked) {
        prompt_keys.asked = true;
        prompt_keys.asked_in_text_mode = platform::CurrentOutput().text;
    }
    // Without a key the prompt would wait for ever, so a test with too few keys ends at once with
    // a message.
    if (prompt_keys.next == prompt_keys.queue.size()) {
        std::fputs("the prompt waits for more keys than the test typed\n", stderr);
        std::abort();
    }
    const auto [character, scan] = prompt_keys.queue[prompt_keys.next++];
    platform::BiosStoreKeystroke(character, scan);
}

// Returns the screen row by row, without trailing blanks and with a line end after each row, so a
// search for text between two line ends matches a complete row.
std::string TextScreenText() {
    std::string text;
    const uint16_t* cells = platform::TextScreen();
    for (int row = 0; row < platform::kTextRows; ++row) {
        std::string line;
        for (int column = 0; column < platform::kTextColumns; ++column) {
            line += char(cells[row * platform::kTextColumns + column] & 0xFF);
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == 0)) line.pop_back();
        text += line + "\n";
    }
    return text;
}

// Character and scan code. Insert and Left have no character of their own and deliver 0 and E0h,
// which the prompt must not take for an answer.
const std::pair<uint8_t, uint8_t> kEnter{13, 0x1C}, kEsc{27, 0x01}, kInsert{0, 0x52},
    kLeft{0xE0, 0x4B}, kSmallX{'x', 0x2D}, kSmallR{'r', 0x13}, kCapitalR{'R', 0x13};

// Runs the complete decision in SetGraphicsMode: rate from the file, monitor, prompt, timing, and
// the rate written back.
TEST_F(RefreshTest, ModeSetWithTheConfiguredRate) {
    struct Case {
        const char* what;
        std::function<void(platform::AdapterProfile&)> adapter;
        // A null pointer differs from an empty text: no file is created at all.
        const char* before;  // null: no configuration file
        std::vector<std::pair<uint8_t, uint8_t>> keys;
        // What the prompt names is the rate from the file, which need not be the rate in use
        // afterwards.
        uint16_t asked_rate;  // the rate the prompt names; 0: no prompt
        uint16_t rate;
        const char* after;
    };
    auto same = [](platform::AdapterProfile&) {};
    auto no_ddc = [](platform::AdapterProfile& p) { p.ddc = false; };
    // The file is written in each case, even when the rate is unchanged or becomes 0. Where it did
    // not exist, it is created with an empty line before the section.
    const Case cases[] = {
        {"the monitor offers more than the wish",
         same,
         "[VESA]\r\nfrekvence=60\r\n",
         {},
         0,
         75,
         "[VESA]\r\nfrekvence=75\r\n"},
        {"the monitor's range caps the wish",
         same,
         "[VESA]\r\nfrekvence=100\r\n",
         {},
         0,
         75,
         "[VESA]\r\nfrekvence=75\r\n"},
        {"no file: default timing, and the file holds 0",
         same,
         nullptr,
         {},
         0,
         0,
         "\r\n[VESA]\r\nfrekvence=0\r\n"},
        {"a VBE 2.0 adapter does not read the file",
         [](platform::AdapterProfile& p) { platform::AdapterByName("vbe2", &p); },
         "[VESA]\r\nfrekvence=75\r\n",
         {},
         0,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
        {"no DDC answer: other keys are ignored, R keeps the rate",
         no_ddc,
         "[VESA]\r\nfrekvence=75\r\n",
         {kInsert, kLeft, kSmallX, kCapitalR},
         75,
         75,
         "[VESA]\r\nfrekvence=75\r\n"},
        {"no DDC answer: r keeps the rate",
         no_ddc,
         "[VESA]\r\nfrekvence=72\r\n",
         {kSmallR},
         72,
         72,
         "[VESA]\r\nfrekvence=72\r\n"},
        {"no DDC answer: Enter takes the default timing",
         no_ddc,
         "[VESA]\r\nfrekvence=75\r\n",
         {kSmallX, kEnter},
         75,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
        {"the adapter refuses the timing: set again without it",
         [](platform::AdapterProfile& p) { p.crtc = false; },
         "[VESA]\r\nfrekvence=75\r\n",
         {},
         0,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
        {"a mode without MaxPixelClock",
         [](platform::AdapterProfile& p) {
             // A limit of 0 means that the mode states none. The timing is then refused and the
             // default is used without a prompt.
             for (auto& m : p.modes) m.max_pixel_clock = 0;
         },
         "[VESA]\r\nfrekvence=75\r\n",
         {},
         0,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
        {"a clock above MaxPixelClock",
         [](platform::AdapterProfile& p) {
             p.ddc = false;
             // At 100 Hz the clock is 808 x 514 x 100 = 41,531,200, just above this limit, so the
             // timing fails although R accepted the rate.
             for (auto& m : p.modes) m.max_pixel_clock = 40'000'000;
         },
         "[VESA]\r\nfrekvence=100\r\n",
         {kCapitalR},
         100,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
        {"4F0Bh fails",
         [](platform::AdapterProfile& p) { p.pixel_clock = false; },
         "[VESA]\r\nfrekvence=75\r\n",
         {},
         0,
         0,
         "[VESA]\r\nfrekvence=0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file left by the previous case, which the case without a file depends on.
        fs::remove_all(root_ / "xdg");
        if (c.before != nullptr) SetConfig(c.before);
        UseAdapter(c.adapter);
        // Resets the refresh state, so that the rate of the previous case is not carried over.
        display::RefreshInit();
        // Clears the old prompt, whose text would otherwise satisfy the searches below.
        platform::ClearTextScreen();
        prompt_keys = PromptKeys{};
        prompt_keys.queue = c.keys;
        platform::SetHostHooks({TypeAtPrompt, support::EndUnexpectedly});
        const size_t free_before = platform::HeapMemAvail();

        display::SetGraphicsMode(0x101);

        EXPECT_EQ(prompt_keys.asked, c.asked_rate != 0);
        // All keys must have been used: the prompt passed over the ignored ones and stopped at the
        // last.
        EXPECT_EQ(prompt_keys.next, c.keys.size());
        EXPECT_EQ(Refresh().RefreshRate, c.rate);
        EXPECT_EQ(Config(), c.after);
        EXPECT_EQ(platform::HeapMemAvail(), free_before);
        const platform::VideoOutput output = platform::CurrentOutput();
        EXPECT_FALSE(output.text);
        // A rate of 0 stands for the default timing, which the emulated adapter shows at 60 Hz.
        // The tolerance of 0.1 Hz allows for a pixel clock that is not exactly the wanted one.
        const uint32_t expected_millihz = c.rate == 0 ? 60000 : c.rate * 1000;
        EXPECT_NEAR(double(output.refresh_millihz), double(expected_millihz), 100.0);
        if (c.asked_rate != 0) {
            EXPECT_TRUE(prompt_keys.asked_in_text_mode);
            // The prompt's text can still be read from the text screen although the output is
            // graphics by now.
            const std::string screen = TextScreenText();
            EXPECT_NE(screen.find("\nVas monitor bud nema rozhrani DDC nebo nebyla nalezena zadna "
                                  "vhodna\nobnovovaci frekvence, kterou by zvladal.\n"),
                      std::string::npos)
                << screen;
            const std::string rate = std::to_string(c.asked_rate);
            EXPECT_NE(
                screen.find("\nR - presto zkusit nastavit zadanou frekvenci " + rate + " Hz\n"),
                std::string::npos)
                << screen;
            EXPECT_NE(screen.find("\nR - try to use the specified frequency of " + rate + " Hz\n"),
                      std::string::npos)
                << screen;
            EXPECT_NE(screen.find("\nEsc - abort the program immediately\n"), std::string::npos);
        }
    }
    // Going back to the text mode neither reads nor writes the rate.
    SetConfig("[VESA]\r\nfrekvence=66\r\n");
    // The file holds 66, a rate that no case above leaves behind, so any write during the return
    // to text would change it.
    display::SetGraphicsMode(0);
    EXPECT_EQ(Config(), "[VESA]\r\nfrekvence=66\r\n");
}

TEST_F(RefreshTest, EscAtThePromptEndsTheProgram) {
    SetConfig("[VESA]\r\nfrekvence=75\r\n");
    UseAdapter([](platform::AdapterProfile& p) { p.ddc = false; });
    auto set_mode_answering_esc = [] {
        prompt_keys = PromptKeys{};
        prompt_keys.queue = {kSmallX, kEsc};
        // Without an end hook the program really exits, which EXPECT_EXIT needs; EndUnexpectedly
        // belongs to tests where the program must go on.
        platform::SetHostHooks({TypeAtPrompt, nullptr});
        display::SetGraphicsMode(0x101);
        // Reached only if Esc did not end the program. Aborting ends the child by a signal, which
        // cannot pass for exit code 0.
        std::abort();
    };
    // The mode set runs in a child process, but the configuration file is on disk, so its content
    // can be checked from here afterwards.
    EXPECT_EXIT(set_mode_answering_esc(), testing::ExitedWithCode(0), "");
    // The program ended before anything was written back.
    EXPECT_EQ(Config(), "[VESA]\r\nfrekvence=75\r\n");
}

}  // namespace
