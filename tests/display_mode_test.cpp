// Adapter detection, mode setting, mode checks, window set-up and bank
// switching, and the fatal texts of a failing graphics start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "input/Keyboard.h"
#include "platform/AdapterProfiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"
#include "platform/Machine.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"
#include "tests/support/Toolkit.h"

namespace {

using namespace display;

// Restarts the emulated machine on the named adapter with a heap of the given size, 4 MB unless
// the test needs a smaller one. It returns void because ASSERT_TRUE requires that, and a failed
// reset leaves only Boot, not the calling test. Calling it again within a test starts the next
// case from a new machine.
void Boot(const char* adapter, size_t heap_bytes = 4u << 20) {
    platform::MachineOptions options;
    options.adapter = adapter;
    options.heap_bytes = heap_bytes;
    ASSERT_TRUE(platform::MachineReset(options));
    input::KeyboardInit();
    // No poll hook is set, so a test that has to answer a key wait must install its own hooks
    // after Boot, which would otherwise replace them.
    platform::SetHostHooks({nullptr, support::EndUnexpectedly});
}

// Returns a copy of a named profile for a test to alter and hand to SelectAdapter. The check is
// EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
platform::AdapterProfile Profile(const char* name) {
    platform::AdapterProfile profile;
    EXPECT_TRUE(platform::AdapterByName(name, &profile));
    return profile;
}

// The parameter is the adapter name passed to Boot.
class ModeTest : public testing::TestWithParam<const char*> {};

// Checks the state on both sides of a mode change. The mode number itself is not compared, because
// the "no101h" adapter reaches 640 x 480 through another number.
TEST_P(ModeTest, SetsMode101hAndReturnsToTheSavedTextMode) {
    Boot(GetParam());
    // Measured before DisplayInit, so the later comparison covers buffers taken by the
    // initialisation as well as by the mode set.
    const size_t free_at_start = platform::HeapMemAvail();
    DisplayInit();
    EXPECT_EQ(Display().SavedVideoMode, platform::BiosGetVideoMode());
    EXPECT_EQ(Display().VbeVersion, platform::CurrentAdapter().version);
    // The maxima are the last valid indices, not counts: 80 x 25 text gives 79 and 24, as 640 x
    // 480 gives 639 and 479 below.
    EXPECT_EQ(Display().ScreenMaxX, 79);
    EXPECT_EQ(Display().ScreenMaxY, 24);

    SetGraphicsMode(0x101);
    const platform::VideoOutput out = platform::CurrentOutput();
    EXPECT_FALSE(out.text);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.height, 480);
    EXPECT_EQ(Display().ScreenMaxX, 639);
    EXPECT_EQ(Display().ScreenMaxY, 479);
    EXPECT_EQ(Display().ClipX1, 0);
    EXPECT_EQ(Display().ClipY1, 0);
    EXPECT_EQ(Display().ClipX2, 639);
    EXPECT_EQ(Display().ClipY2, 479);
    // A mode set must leave no bank recorded, so that the first drawing call positions the window
    // instead of trusting a bank from before.
    EXPECT_EQ(Display().CurrentBank, kNoBank);
    EXPECT_EQ(platform::HeapMemAvail(), free_at_start) << "temporary buffers kept";

    // Mode 0 stands for the text mode saved by DisplayInit and brings back the text maxima too.
    SetGraphicsMode(0);
    EXPECT_TRUE(platform::CurrentOutput().text);
    EXPECT_EQ(platform::BiosGetVideoMode(), Display().SavedVideoMode);
    EXPECT_EQ(Display().ScreenMaxX, 79);
    EXPECT_EQ(Display().ScreenMaxY, 24);
}

TEST_P(ModeTest, BanksLandWhereTheWindowStepPutsThem) {
    Boot(GetParam());
    DisplayInit();
    SetGraphicsMode(0x101);
    const uint16_t step = Display().WindowStep;
    // Looks up the profile entry of the mode really set, which may not be 0x101, and derives the
    // step from it: a 64 KB bank divided by the granularity, so 64 KB gives 1 and 4 KB gives 16.
    for (const platform::VbeModeProfile& m : platform::CurrentAdapter().modes) {
        if (m.number == platform::CurrentOutput().mode) {
            EXPECT_EQ(step, 64 / m.granularity_kb);
        }
    }
    SetWriteBank(3);
    EXPECT_EQ(GetWriteBank(), 3);
    uint16_t position = 0;
    // Function 1 reads the window position back in granularity units, so bank 3 with a step of 16
    // must read 48. Asking the adapter checks the real window and not only the bank number that
    // was recorded.
    platform::VbeWindowControl(1, uint8_t(Display().WriteWindow), &position);
    EXPECT_EQ(position, 3 * step);
    // Done after the position check, because where one window serves both reading and writing,
    // choosing a read bank may move the window just examined.
    SetReadBank(2);
    EXPECT_EQ(GetReadBank(), 2);
    EXPECT_EQ(GetWriteBank(), 3) << "a read bank is not recorded";
}

INSTANTIATE_TEST_SUITE_P(Adapters, ModeTest,
                         testing::Values("vbe3", "vbe2", "noddc", "no101h", "gran4k", "splitwin",
                                         "nowinfunc"));

// Pins the numbers that the parameterised test only derives: 64 / 4 = 16 steps per bank, and bank
// 3 at position 3 x 16 = 48.
TEST(Mode, GranularityOf4KbGivesWindowStep16) {
    Boot("gran4k");
    DisplayInit();
    SetGraphicsMode(0x101);
    EXPECT_EQ(Display().WindowStep, 16);
    SetWriteBank(3);
    uint16_t position = 0;
    platform::VbeWindowControl(1, uint8_t(Display().WriteWindow), &position);
    EXPECT_EQ(position, 48);
}

TEST(Mode, FallsBackOnTheFirstListedModeThatPasses) {
    Boot("no101h");
    DisplayInit();
    SetGraphicsMode(0x101);
    uint16_t expected = 0;
    // The expected number comes from the adapter's own list, and the break keeps the first entry
    // that fits, since the order of the list decides the fallback.
    for (const platform::VbeModeProfile& m : platform::CurrentAdapter().modes) {
        if (m.number != 0x101 && m.width == 640 && m.height == 480 && m.bits_per_pixel == 8) {
            expected = m.number;
            break;
        }
    }
    // Guards the test itself: a profile without another 640 x 480 mode of 8 bits would leave 0
    // here and make the comparison below meaningless.
    ASSERT_NE(expected, 0);
    EXPECT_EQ(platform::CurrentOutput().mode, expected);
    EXPECT_EQ(platform::CurrentOutput().width, 640);
    EXPECT_EQ(platform::CurrentOutput().height, 480);
}

// Draws at the far corner and across a middle row, then looks at fixed byte offsets, so a wrong
// row length shows up as a misplaced byte.
TEST(Mode, EachModeHasItsGeometryAndRowLength) {
    struct Case {
        uint16_t mode, max_x, max_y;
    };
    for (const Case& c :
         {Case{0x100, 639, 399}, {0x101, 639, 479}, {0x103, 799, 599}, {0x105, 1023, 767}}) {
        Boot("vbe3");
        DisplayInit();
        SetGraphicsMode(c.mode);
        EXPECT_EQ(platform::CurrentOutput().mode, c.mode);
        EXPECT_EQ(Display().ScreenMaxX, c.max_x);
        EXPECT_EQ(Display().ScreenMaxY, c.max_y);
        PutPixelRaw(int16_t(c.max_x), int16_t(c.max_y), 42, kDrawCopy);
        // The right end, 2000, lies beyond each of these widths and must be clipped to the last
        // column. In mode 0x103 the line is row 299, bytes 239200 to 239999, and byte 240000 must
        // still be 0.
        HLine(0, 2000, int16_t(c.max_y / 2), 43, kDrawCopy);
        const size_t row = size_t(c.max_x) + 1;
        EXPECT_EQ(platform::Vram()[row * (size_t(c.max_y) + 1) - 1], 42) << c.mode;
        EXPECT_EQ(platform::Vram()[row * (c.max_y / 2)], 43) << c.mode;
        EXPECT_EQ(platform::Vram()[row * (c.max_y / 2 + 1) - 1], 43) << c.mode;
        EXPECT_EQ(platform::Vram()[row * (c.max_y / 2 + 1)], 0) << c.mode;
    }
    // An unknown number keeps the geometry, so the list yields 640 x 480.
    SetGraphicsMode(0x101);
    // The loop ended at 1024 x 768, so the 0x101 set just before is what makes 640 x 480 the
    // geometry kept here.
    SetGraphicsMode(0x1234);
    EXPECT_EQ(Display().ScreenMaxX, 639);
    EXPECT_EQ(Display().ScreenMaxY, 479);
    EXPECT_EQ(platform::CurrentOutput().width, 640);
    EXPECT_EQ(platform::CurrentOutput().height, 480);
}

TEST(Mode, WindowRoutineOrBiosPositionsTheWindow) {
    for (const auto& [adapter, through_routine] :
         {std::pair{"vbe3", true}, std::pair{"nowinfunc", false}}) {
        Boot(adapter);
        DisplayInit();
        SetGraphicsMode(0x101);
        // A copy, not a reference, because the counters go on changing while the pixel is drawn.
        const platform::VideoCounters before = platform::Counters();
        // This pixel is byte 479 x 640 = 306560, which lies in bank 4. No bank is recorded after a
        // mode set, so the write needs exactly one window call.
        PutPixelRaw(0, 479, 1, kDrawCopy);
        const platform::VideoCounters& after = platform::Counters();
        EXPECT_EQ(after.window_routine_calls - before.window_routine_calls,
                  through_routine ? 1u : 0u)
            << adapter;
        EXPECT_EQ(after.window_bios_calls - before.window_bios_calls, through_routine ? 0u : 1u)
            << adapter;
        // Without a window routine from the adapter the pointer holds WindowCallStub, and the
        // counters above show that the window is then moved through the BIOS.
        EXPECT_EQ(Display().WindowFunction == WindowCallStub, !through_routine) << adapter;
    }
}

// One edit to the 0x101 entry of the profile, and whether CheckMode must still accept the mode.
struct CheckCase {
    const char* name;
    std::function<void(platform::VbeModeProfile&)> change;
    bool usable;
};

TEST(Mode, CheckModeTestsAttributesWindowsAndResolution) {
    const std::vector<CheckCase> cases = {
        {"as listed", [](auto&) {}, true},
        {"not supported", [](auto& m) { m.attributes &= ~0x01; }, false},
        {"monochrome", [](auto& m) { m.attributes &= ~0x08; }, false},
        {"text mode", [](auto& m) { m.attributes &= ~0x10; }, false},
        {"no windowed access", [](auto& m) { m.attributes |= 0x40; }, false},
        {"no window",
         [](auto& m) {
             m.win_a_attributes = 0;
             m.win_b_attributes = 0;
         },
         false},
        {"only window B",
         [](auto& m) {
             // Window B alone is enough when its attributes allow both reading and writing.
             m.win_a_attributes = 0;
             m.win_b_attributes = 0x07;
         },
         true},
        {"other width", [](auto& m) { m.width = 800; }, false},
        {"other height", [](auto& m) { m.height = 400; }, false},
        {"16 bits per pixel", [](auto& m) { m.bits_per_pixel = 16; }, false},
        {"no extended information, other size",
         [](auto& m) {
             // With bit 0x02 clear the size and depth are not compared, so even 800 pixels and 4
             // bits pass.
             m.attributes &= ~0x02;
             m.width = 800;
             m.bits_per_pixel = 4;
         },
         true},
        {"mode information fails", [](auto& m) { m.fails_mode_info = true; }, false},
    };
    for (const CheckCase& c : cases) {
        Boot("vbe3");
        // A new copy for each case, so the edits do not add up.
        platform::AdapterProfile profile = Profile("vbe3");
        for (auto& m : profile.modes) {
            if (m.number == 0x101) c.change(m);
        }
        platform::SelectAdapter(profile);
        DisplayInit();
        // CheckMode compares the mode with the screen maxima. They are set by hand after
        // DisplayInit, which leaves the text values 79 and 24 there.
        Display().ScreenMaxX = 639;
        Display().ScreenMaxY = 479;
        EXPECT_EQ(CheckMode(0x101), c.usable) << c.name;
    }
}

TEST(Mode, CheckModeRecordsTheWindowSetUp) {
    struct Case {
        uint8_t a, b;
        uint16_t granularity;
        bool routine;
        uint16_t read_window, read_segment, write_window, write_segment, step;
    };
    // In the attributes 0x02 stands for readable and 0x04 for writable. The step is 64 /
    // granularity, so 16 KB gives 4; a granularity of 0 cannot be divided by and 128 would give 0,
    // and both end as 1.
    const Case cases[] = {
        {0x07, 0x00, 64, true, 0, 0xA000, 0, 0xA000, 1},
        {0x03, 0x05, 4, true, 0, 0xA000, 1, 0xB000, 16},   // A reads, B writes
        {0x05, 0x03, 0, false, 1, 0xB000, 0, 0xA000, 1},   // B reads, A writes
        {0x01, 0x01, 16, false, 0, 0xA000, 0, 0xA000, 4},  // neither: A at A000h
        {0x07, 0x00, 128, true, 0, 0xA000, 0, 0xA000, 1},  // too coarse to step by 0
    };
    for (const Case& c : cases) {
        Boot("vbe3");
        platform::AdapterProfile profile = Profile("vbe3");
        for (auto& m : profile.modes) {
            m.win_a_attributes = c.a;
            m.win_b_attributes = c.b;
            m.win_a_segment = 0xA000;
            m.win_b_segment = 0xB000;
            m.granularity_kb = c.granularity;
            m.window_routine = c.routine;
        }
        platform::SelectAdapter(profile);
        DisplayInit();
        Display().ScreenMaxX = 639;
        Display().ScreenMaxY = 479;
        const std::string name = "windows " + std::to_string(c.a) + "/" + std::to_string(c.b);
        EXPECT_TRUE(CheckMode(0x101)) << name;
        EXPECT_EQ(Display().ReadWindow, c.read_window) << name;
        EXPECT_EQ(Display().ReadSegment, c.read_segment) << name;
        EXPECT_EQ(Display().WriteWindow, c.write_window) << name;
        EXPECT_EQ(Display().WriteSegment, c.write_segment) << name;
        EXPECT_EQ(Display().WindowStep, c.step) << name;
        EXPECT_EQ(Display().WindowFunction == WindowCallStub, !c.routine) << name;
    }
}

// The fatal screen waits for a key after the text mode flushed what was
// typed before, so the key is typed at the raw-input poll; at the end the
// console text goes to stderr for the death test to match.
void TypeAtRawPoll(platform::PollKind kind) {
    // Types only into an empty buffer, so repeated polls do not pile up keystrokes.
    if (kind == platform::PollKind::RawKey && platform::KeyboardBufferedCount() == 0) {
        platform::BiosStoreKeystroke(' ', 0x39);
    }
}
// The low byte of a cell is the character. The rows are joined without line breaks, so a message
// that wraps at column 80 still matches as one string.
void DumpConsole(int) {
    const uint16_t* cells = platform::TextScreen();
    std::string text;
    for (int i = 0; i < 80 * 25; ++i) text.push_back(char(cells[i] & 0xFF));
    std::fputs(text.c_str(), stderr);
}

struct ErrorCase {
    const char* name;
    std::function<void()> start;
    const char* text;
};

TEST(ModeDeathTest, GraphicsErrorsShowTheirTextAndEndWithCode0) {
    const std::vector<ErrorCase> cases = {
        {"no VESA", [] { Boot("novesa"); },
         "Vase graficka karta nema VESA rozhrani, ktere je pro spusteni tohoto programu "
         "potreba. / Your graphic card doesn't support VESA interface needed by this program."},
        {"tiny heap", [] { Boot("vbe3", 256); },
         "Neni dost zakladni pameti na pomocny buffer. / Not enough memory for a temporary "
         "buffer."},
        {"no usable mode",
         [] {
             Boot("vbe3");
             platform::AdapterProfile profile = Profile("vbe3");
             // No entry keeps 8 bits per pixel, so neither 0x101 nor a fallback from the list can
             // pass.
             for (auto& m : profile.modes) m.bits_per_pixel = 16;
             platform::SelectAdapter(profile);
         },
         "Vase graficka karta nepodporuje pozadovany rezim. / Your graphic card doesn't "
         "support the desired graphic mode."},
    };
    for (const ErrorCase& c : cases) {
        std::string pattern = " Error!.*";
        // The message becomes part of a regular expression, so its full stops are escaped to match
        // literally: "buffer." turns into "buffer\.".
        for (const char* p = c.text; *p; ++p) {
            if (*p == '.') pattern.push_back('\\');
            pattern.push_back(*p);
        }
        pattern += ".*Press any key to exit program\\.";
        const auto start = [&c] {
            c.start();
            // Must follow the case's start function, since Boot installs hooks of its own, and
            // precede DisplayInit so that the key wait is answered wherever the start fails.
            platform::SetHostHooks({TypeAtRawPoll, DumpConsole});
            DisplayInit();
            SetGraphicsMode(0x101);
            // Reached only if neither call ended the program. The statement then returns, which
            // EXPECT_EXIT counts as a failure, and this word appears in its report.
            std::fputs("returned", stderr);
        };
        EXPECT_EXIT(start(), testing::ExitedWithCode(0), pattern) << c.name;
    }
}

}  // namespace
