// Windows: saving and restoring the background through extended memory or
// swap files, whole or row by row, the notice when nothing could be kept,
// stacking, the title bar, and the pointer around all of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Text.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/XmsDriver.h"
#include "storage/Xms.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Window.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;
using toolkit::Window;

using support::CountColour;
using support::Pixel;
using support::Screen;
using support::SqueezeHeap;
constexpr int kWidth = support::kScreenWidth;

struct MachineSetup {
    bool xms = true;
    size_t xms_kb = 4096;
    bool texts = true;
};

// The program's units started as the editor starts them, in graphics mode,
// with the toolkit's font, pointer and texts, in a directory of its own
// for the swap files.
class WindowTest : public testing::Test {
  protected:
    void Start(const MachineSetup& setup = {}) {
        platform::MachineOptions options;
        options.xms_present = setup.xms;
        options.xms_kb = setup.xms_kb;
        options.host_current_directory = dir_;
        options.drives.push_back({'S', dir_});
        ASSERT_TRUE(support::StartToolkit(options, setup.texts));
        if (setup.texts) {
            ASSERT_GT(toolkit::ToolkitTexts().count, 3);
        }
        support::FillPattern();
    }
    int SwapFiles() const { return support::SwapFiles(dir_); }
    support::TempDir temp_{"zuvrol-window"};
    const std::string dir_ = temp_.path;
};

struct RoundTripCase {
    const char* name;
    bool xms;
    size_t xms_kb;
    size_t heap_left;  // 0: the heap as it is
    uint16_t width, height;
    bool swap_files;  // the blocks are swap files
    bool rows;        // the background moves row by row
};
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class WindowRoundTrip : public WindowTest, public testing::WithParamInterface<RoundTripCase> {};

// Two stacked windows, the inner one opened with the pointer over it,
// closed in reverse order, leave every pixel as it was, take the pointer
// out of every saved background and put it back, and give back every
// block, swap file and heap byte.
TEST_P(WindowRoundTrip, StackedWindowsRestoreTheScreenExactly) {
    const RoundTripCase& c = GetParam();
    Start({c.xms, c.xms_kb, true});
    if (c.heap_left != 0) SqueezeHeap(c.heap_left);
    EXPECT_EQ(storage::XmsSwapMode(), c.swap_files);
    const std::vector<uint8_t> before = Screen();
    const size_t heap_before = platform::HeapMemAvail();
    // The text table keeps a block of its own.
    const storage::XmsHandleRecord* const blocks_before = storage::XmsInspect().handle_list;
    const int swap_files_before = SwapFiles();

    support::ShowPointerAt(150, 120);
    Window outer, inner;
    const uint64_t calls_before = platform::XmsInspect().calls;
    toolkit::OpenWindow(100, 80, c.width, c.height, "Vnější okno"_cp852, outer);
    const uint64_t open_calls = platform::XmsInspect().calls - calls_before;
    EXPECT_NE(outer.saveHandle, 0);
    EXPECT_TRUE(outer.pointerWasShown);
    EXPECT_FALSE(input::PointerShown());
    if (!c.swap_files) {
        // One allocation, then one move for the whole area or one per row.
        if (c.rows) {
            EXPECT_GE(open_calls, uint64_t(c.height) + 2u);
        } else {
            EXPECT_LE(open_calls, 3u);
        }
    }
    EXPECT_EQ(Pixel(100, 80), 15);
    EXPECT_EQ(Pixel(100 + c.width, 80 + c.height), 8);
    EXPECT_EQ(SwapFiles(), swap_files_before + (c.swap_files ? 1 : 0));

    input::ShowPointer();
    toolkit::OpenWindow(140, 110, 60, 40, "", inner);
    EXPECT_TRUE(inner.pointerWasShown);
    toolkit::CloseWindow(inner);
    EXPECT_TRUE(input::PointerShown());
    toolkit::CloseWindow(outer);

    EXPECT_TRUE(input::PointerShown());
    EXPECT_TRUE(input::PointerDrawnAt(150, 120));
    input::HidePointer();
    EXPECT_TRUE(before == Screen()) << "the screen differs after closing";
    EXPECT_EQ(outer.saveHandle, 0);
    EXPECT_EQ(storage::XmsInspect().handle_list, blocks_before);
    EXPECT_EQ(SwapFiles(), swap_files_before);
    EXPECT_EQ(platform::HeapMemAvail(), heap_before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WindowRoundTrip,
    testing::Values(RoundTripCase{"xms_whole", true, 4096, 0, 200, 100, false, false},
                    RoundTripCase{"xms_rows_short_heap", true, 4096, 2000, 200, 100, false, true},
                    // 301 x 301 bytes never fit one heap block.
                    RoundTripCase{"xms_300x300", true, 4096, 0, 300, 300, false, true},
                    RoundTripCase{"swap_whole", false, 0, 0, 200, 100, true, false},
                    RoundTripCase{"swap_rows_short_heap", false, 0, 2000, 200, 100, true, true},
                    RoundTripCase{"xms_without_free_memory", true, 0, 0, 300, 300, true, true}),
    [](const testing::TestParamInfo<RoundTripCase>& param) { return param.param.name; });

TEST_F(WindowTest, TitleBarAndPanelLook) {
    Start();
    Window window;
    toolkit::OpenWindow(20, 30, 180, 60, "Zpráva - Žluťoučký"_cp852, window);
    EXPECT_EQ(window.clientTop, 30 + display::Text().TextExtent.ExtentHeight + 4);
    EXPECT_EQ(WindowRight(window), 200);
    EXPECT_TRUE(support::MatchesGolden("window_title", support::CropScreen(10, 20, 210, 100)));
}

TEST_F(WindowTest, EmptyTitleDrawsNoBar) {
    Start();
    Window window;
    toolkit::OpenWindow(20, 30, 100, 50, "", window);
    EXPECT_EQ(window.clientTop, 30);
    EXPECT_EQ(CountColour(21, 31, 119, 79, 1), 0);
    EXPECT_EQ(CountColour(21, 31, 119, 79, 7), 99 * 49);
}

TEST_F(WindowTest, LongTitleShowsItsFirstSixtyCharacters) {
    Start();
    const std::string sixty(60, 'W');
    Window window;
    toolkit::OpenWindow(0, 0, 600, 30, sixty, window);
    const std::vector<uint8_t> expected = Screen();
    toolkit::CloseWindow(window);
    toolkit::OpenWindow(0, 0, 600, 30, sixty + std::string(10, 'X'), window);
    EXPECT_TRUE(expected == Screen());
}

// The window is widened before the save, so closing it restores the whole
// panel, including the part beyond the width asked for.
TEST_F(WindowTest, WideTitleWidensTheWindowBeforeSaving) {
    Start();
    const std::vector<uint8_t> before = Screen();
    const auto title = "Dlouhý titulek okna"_cp852;
    display::MeasureText(title);
    const int title_width = display::Text().TextExtent.ExtentWidth;
    Window window;
    toolkit::OpenWindow(50, 50, 20, 40, title, window);
    EXPECT_EQ(window.width, title_width + 10);
    EXPECT_EQ(Pixel(50 + title_width + 10, 70), 8);
    toolkit::CloseWindow(window);
    EXPECT_TRUE(before == Screen());
}

TEST_F(WindowTest, HiddenPointerStaysHidden) {
    Start();
    Window window;
    toolkit::OpenWindow(10, 10, 50, 50, "", window);
    EXPECT_FALSE(window.pointerWasShown);
    toolkit::CloseWindow(window);
    EXPECT_FALSE(input::PointerShown());
}

// Windows reaching past the screen's edges save and restore the part that
// is on the screen and read nothing beyond it.
TEST_F(WindowTest, WindowsPastTheScreenEdgesRestoreTheirVisiblePart) {
    Start();
    const std::vector<uint8_t> before = Screen();
    Window low_left, high_right;
    toolkit::OpenWindow(-40, 400, 120, 200, "Okno"_cp852, low_left);
    toolkit::OpenWindow(600, -30, 300, 100, "", high_right);
    toolkit::CloseWindow(high_right);
    toolkit::CloseWindow(low_left);
    EXPECT_TRUE(before == Screen());
}

enum class Shortage { AtOpen, AtClose, XmsExhausted };

struct NoticeCase {
    const char* name;
    Shortage shortage;
    bool texts;
};
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class WindowNotice : public WindowTest, public testing::WithParamInterface<NoticeCase> {};

// With nothing kept, the window is still drawn, and closing it clears its
// area to black with the two-line notice (when there are texts) in its
// corner, touching nothing outside it, leaking nothing and leaving the
// caller's text style as it was.
TEST_P(WindowNotice, UnsavedBackgroundClosesToTheNotice) {
    const NoticeCase& c = GetParam();
    Start({true, 4096, c.texts});
    if (c.shortage == Shortage::AtOpen) SqueezeHeap(0);
    if (c.shortage == Shortage::XmsExhausted) {
        // Every kilobyte of the driver taken by blocks of others.
        storage::XmsHandle hog = 0;
        while (storage::XmsLargestFree() > 0) {
            storage::XmsAlloc(hog, storage::XmsLargestFree());
            ASSERT_EQ(storage::XmsError(), storage::kXmsOk);
        }
    }
    const std::vector<uint8_t> before = Screen();
    const storage::XmsHandleRecord* const blocks_before = storage::XmsInspect().handle_list;
    support::ShowPointerAt(5, 5);
    Window window;
    toolkit::OpenWindow(100, 100, 200, 60, "Okno"_cp852, window);
    EXPECT_EQ(Pixel(100, 100), 15);
    EXPECT_EQ(Pixel(300, 160), 8);
    if (c.shortage == Shortage::AtClose) {
        EXPECT_NE(window.saveHandle, 0);
        SqueezeHeap(0);
    } else {
        EXPECT_EQ(window.saveHandle, 0);
    }
    // The caller's style, unlike the notice's, comes back whether or not
    // the heap had room to push it.
    display::SetTextScale(2, 3, 17);
    display::SetTextAlign(display::kAlignRight, display::kAlignBottom);
    const display::TextState style = display::Text();
    toolkit::CloseWindow(window);
    EXPECT_TRUE(input::PointerShown());
    input::HidePointer();
    const display::TextState& after_style = display::Text();
    EXPECT_EQ(after_style.TextStyleStack, style.TextStyleStack);
    EXPECT_EQ(after_style.FontGlyphs, style.FontGlyphs);
    EXPECT_EQ(after_style.TextScaleX, 2);
    EXPECT_EQ(after_style.TextScaleY, 3);
    EXPECT_EQ(after_style.TextAdvance, 17);
    EXPECT_EQ(after_style.TextAlignH, display::kAlignRight);
    EXPECT_EQ(after_style.TextAlignV, display::kAlignBottom);

    const int text_pixels = CountColour(100, 100, 300, 160, 7);
    EXPECT_EQ(CountColour(100, 100, 300, 160, 0) + text_pixels, 201 * 61);
    if (c.texts) {
        EXPECT_GT(CountColour(100, 100, 300, 107, 7), 0);
        EXPECT_GT(CountColour(100, 109, 300, 116, 7), 0);
        EXPECT_EQ(CountColour(100, 117, 300, 160, 7), 0);
        EXPECT_TRUE(support::MatchesGolden("window_notice", support::CropScreen(95, 95, 305, 165)));
    } else {
        EXPECT_EQ(text_pixels, 0);
    }
    std::vector<uint8_t> after = Screen();
    for (int y = 100; y <= 160; ++y)
        std::copy_n(before.begin() + y * kWidth + 100, 201, after.begin() + y * kWidth + 100);
    EXPECT_TRUE(before == after) << "drawn outside the window";
    EXPECT_EQ(storage::XmsInspect().handle_list, blocks_before);
}

INSTANTIATE_TEST_SUITE_P(
    Shortages, WindowNotice,
    testing::Values(NoticeCase{"no_heap_at_open", Shortage::AtOpen, true},
                    NoticeCase{"no_heap_at_close", Shortage::AtClose, true},
                    NoticeCase{"extended_memory_exhausted", Shortage::XmsExhausted, true},
                    NoticeCase{"no_heap_no_text_table", Shortage::AtOpen, false}),
    [](const testing::TestParamInfo<NoticeCase>& param) { return param.param.name; });

}  // namespace
