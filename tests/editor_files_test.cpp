// Cursor files as the editor loads and saves them, in-process: the exact
// bytes a save writes, where a load puts the image and the hot spot, every
// message with its exact wording (the box on the screen compared with a
// box showing the expected text), the view after a load, and a save that
// fails leaving the file that was there untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "editor/CursorFiles.h"
#include "editor/Editor.h"
#include "editor/Grid.h"
#include "host/Frame.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"
#include "platform/HostFiles.h"
#include "platform/VideoMemory.h"
#include "storage/Files.h"
#include "tests/support/ScriptDriver.h"
#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_cp852;
using Bytes = std::vector<uint8_t>;

// Length of a screen row in Vram, one byte per pixel: pixel (x, y) is at y * kWidth + x. The same
// stride serves the pattern, the whole-screen copies and the pixel samples below.
constexpr int kWidth = 640;

// A cursor file: header, then pixels 1, 2, 3 ... (count of them, w x h by
// default), then extra bytes.
Bytes Cursor(int w, int h, int hot_x, int hot_y, int count = -1, int extra = 0) {
    // The hot spot is stored as signed bytes, so -3 goes into the file as 0xFD.
    Bytes bytes = {uint8_t(w), uint8_t(h), uint8_t(int8_t(hot_x)), uint8_t(int8_t(hot_y))};
    // A count below w * h gives a file whose header promises more pixels than follow.
    if (count < 0) count = w * h;
    // Pixel values run from 1 to 250 and then start again at 1. They are never 0, since 0 marks an
    // empty cell and a lost pixel could not be told from a blank one.
    for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(i % 250 + 1));
    bytes.insert(bytes.end(), size_t(extra), 0xEE);
    return bytes;
}

// The grid a load should leave: the pixels of a file from (ox, oy) on, row
// by row, as many as the file holds.
editor::Grid Placed(const Bytes& file, int ox, int oy) {
    editor::Grid grid{};
    // Without a whole header there is no width to work with, so the expected grid is empty.
    if (file.size() < 4) return grid;
    const int w = file[0];
    // Stops at w * h pixels, so extra bytes are not placed. With w = 0 the bound is 0 and the
    // division by w below is never reached.
    for (size_t i = 4; i < file.size() && i - 4 < size_t(w * file[1]); ++i) {
        const int n = int(i - 4);
        // Pixel n lies in row n / w and column n % w of the image. For a 2 x 3 file at (23, 22), n
        // = 3 goes to row 23, column 24, which is index 23 * 48 + 24 = 1128.
        grid[size_t((oy + n / w) * 48 + ox + n % w)] = file[i];
    }
    return grid;
}

// Every test gets a new directory and a newly initialised editor. The grid, hot spot and file name
// are reached through accessors that hand out the editor's own state, so tests set them directly,
// run a load or save, and read them back.
class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartToolkitInNewDirectory("files", &dir_));
        editor::EditorInit();
        support::ShowPointerAt(630, 470);
    }
    // Stops any script a test left active before the directory goes. The owner's rights are
    // restored first so the directory can be emptied, and errors are ignored so that cleaning up
    // cannot throw.
    void TearDown() override {
        support::StopScript();
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    void Put(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Host(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A file that cannot be opened reads as no bytes, so comparing it with non-empty contents
    // fails rather than stopping the test.
    Bytes Get(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lists only the top level, subdirectories included by name. Sorting is needed because
    // directory_iterator gives no fixed order.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "CONFIG.CFG") names.push_back(name);  // the refresh rate's settings
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The same screen under every box: a pattern, the pointer in the corner.
    static void FreshScreen() {
        // The pointer is taken off before the pixels change and drawn again on top, so it is part
        // of every shot in the same way.
        input::HidePointer();
        // Neighbouring pixels differ by 7 and each row is shifted against the one above: pixel 0
        // is 0, while pixel 640, the first of the second row, is 4480 + 1, which is 129 as a byte.
        for (int i = 0; i < kWidth * 480; ++i) platform::Vram()[i] = uint8_t(i * 7 + i / 640);
        input::ShowPointer();
    }

    // Runs the command, answering each message box with Enter, and checks
    // that exactly these messages appeared, each looking as ShowMessage
    // shows that text. No message at all: a box that opens anyway ends the
    // test binary with a failure, as the script has nothing for it.
    void ExpectMessages(const std::function<void()>& command,
                        const std::vector<std::string>& messages) {
        FreshScreen();
        // Each expected message takes two steps, a shot of the open box and the Enter that closes
        // it, so two messages make four steps.
        std::string script;
        for (size_t i = 0; i < messages.size(); ++i) {
            script += "shot got" + std::to_string(i) + ".png\nkey Enter\n";
        }
        support::DriveScript(script);
        command();
        // Steps remain if too few boxes opened: with two expected and one shown, the second shot
        // and its Enter are still waiting.
        EXPECT_EQ(support::ScriptStepsLeft(), 0u) << "fewer messages than expected";
        support::StopScript();
        // The boxes below are drawn over the same pattern; the screen the
        // command left is put back afterwards.
        input::HidePointer();
        // Keeps the screen as the command left it, without the pointer, because the reference
        // boxes below overwrite it and callers go on to check the view.
        const std::vector<uint8_t> after(platform::Vram(), platform::Vram() + kWidth * 480);
        input::ShowPointer();
        for (size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(messages[i]);
            // The reference box needs the same background as the box it is compared with, as the
            // pattern around it is in the shot too.
            FreshScreen();
            support::DriveScript("shot want.png\nkey Enter\n");
            toolkit::ShowMessage(messages[i]);
            support::StopScript();
            const host::Picture got = support::ReadIndexedPng("got" + std::to_string(i) + ".png");
            const host::Picture want = support::ReadIndexedPng("want.png");
            // The pictures are compared pixel by pixel, so a box of another size or place fails as
            // well as one with another text.
            EXPECT_TRUE(got.indices == want.indices) << "the box does not show the text";
        }
        input::HidePointer();
        // Puts the command's screen back, again with the pointer hidden, so that ViewShowsGrid
        // judges the command and not the last reference box.
        std::copy(after.begin(), after.end(), platform::Vram());
        input::ShowPointer();
    }

    // The grid view and the preview show the grid; the marker is at the
    // hot spot.
    static ::testing::AssertionResult ViewShowsGrid() {
        // A visible pointer could cover a sampled pixel. Every way out of this function shows it
        // again, the early failure included.
        input::HidePointer();
        const uint8_t* vram = platform::Vram();
        const editor::Grid& grid = editor::CursorGrid();
        for (int r = 0; r < 48; ++r) {
            for (int c = 0; c < 48; ++c) {
                const uint8_t cell = grid[size_t(r * 48 + c)];
                // An empty cell appears in the background colour in the grid view, but as plain 0
                // in the preview, which is why the preview is compared with the cell itself.
                const uint8_t shown = cell != 0 ? cell : editor::BackgroundColour();
                // A cell covers 10 x 10 pixels and is sampled near its middle, away from the edge
                // where the hot spot marker is drawn.
                const uint8_t interior = vram[(10 * r + 5) * kWidth + 10 * c + 5];
                // The preview has one pixel per cell and fills columns 592 to 639 of the top 48
                // rows.
                const uint8_t preview = vram[r * kWidth + 592 + c];
                if (interior != shown || preview != cell) {
                    input::ShowPointer();
                    return ::testing::AssertionFailure()
                           << "cell (" << c << "," << r << ") shows " << int(interior)
                           << ", preview " << int(preview) << ", grid holds " << int(cell);
                }
            }
        }
        const editor::HotSpotPoint hot = editor::HotSpot();
        // The marker is looked for on the top edge of its cell, halfway along: a hot spot at (19,
        // 20) is sampled at pixel (195, 200).
        const uint8_t marker = vram[(10 * hot.y) * kWidth + 10 * hot.x + 5];
        input::ShowPointer();
        if (marker != 10) return ::testing::AssertionFailure() << "no marker at the hot spot";
        return ::testing::AssertionSuccess();
    }

    std::string dir_;
};

std::string SizeError(int w, int h) {
    return std::string("Neplatné rozměry kurzoru:|šířka="_cp852) + std::to_string(w) +
           std::string(", výška="_cp852) + std::to_string(h);
}
// The suffix on the last piece applies to the whole joined literal, so both halves are converted.
const std::string kHotError(
    "Souřadnice aktivního bodu vycházejí mimo kreslicí plochu. Přesouvám je do levého horního "
    "rohu kurzoru (0,0)."_cp852);
const std::string kDataShort("Chyba při načítání obrazových dat ze souboru."_cp852);

// One file and the state expected after loading it. The messages are listed in the order in which
// their boxes must open.
struct LoadCase {
    const char* name;
    Bytes file;
    int ox, oy;  // where the pixels go; -1: nowhere, the grid stays empty
    // Grid coordinates, not the file's: in the 2 x 3 case the file says (1, 2) and the image
    // starts at (23, 22), so (24, 24) is expected.
    int hot_x, hot_y;
    std::vector<std::string> messages;
};

// An image starts at (48 - size) / 2 rounded down, so 47 gives 0, 3 gives 22 and 1 gives 23. A hot
// spot outside the image is kept while it falls within the grid: -3 with the image at 22 gives 19.
// One outside the grid moves to the image's top-left cell. A bad size leaves the hot spot at (0,
// 0), while short pixel data still leaves it placed by the image's position.
TEST_F(FilesTest, LoadCentresTheImageAndReportsBadFiles) {
    const LoadCase cases[] = {
        {"48 x 48", Cursor(48, 48, 5, 6), 0, 0, 5, 6, {}},
        {"1 x 1", Cursor(1, 1, 0, 0), 23, 23, 23, 23, {}},
        {"47 x 47", Cursor(47, 47, 46, 0), 0, 0, 46, 0, {}},
        {"2 x 3", Cursor(2, 3, 1, 2), 23, 22, 24, 24, {}},
        {"extra bytes after the pixels", Cursor(3, 3, 1, 1, -1, 100), 22, 22, 23, 23, {}},
        {"hot spot left of and above the image", Cursor(4, 4, -3, -2), 22, 22, 19, 20, {}},
        {"hot spot (50, 0) of a 48 wide image", Cursor(48, 1, 50, 0), 0, 23, 0, 23, {kHotError}},
        {"hot spot 127", Cursor(2, 2, 127, 127), 23, 23, 23, 23, {kHotError}},
        {"hot spot -127", Cursor(2, 2, -127, 0), 23, 23, 23, 23, {kHotError}},
        {"empty file", {}, -1, -1, 0, 0, {SizeError(0, 0)}},
        {"1 byte", {5}, -1, -1, 0, 0, {SizeError(5, 0)}},
        {"2 bytes", {1, 1}, -1, -1, 23, 23, {kHotError, kDataShort}},
        {"3 bytes", {1, 1, 0}, -1, -1, 23, 23, {kHotError, kDataShort}},
        {"4 bytes", {1, 1, 0, 0}, -1, -1, 23, 23, {kDataShort}},
        {"49 x 1", Cursor(49, 1, 0, 0), -1, -1, 0, 0, {SizeError(49, 1)}},
        {"255 x 255", Cursor(255, 255, 0, 0), -1, -1, 0, 0, {SizeError(255, 255)}},
        {"0 x 5", Cursor(0, 5, 0, 0), -1, -1, 0, 0, {SizeError(0, 5)}},
        {"pixels short of w x h", Cursor(2, 2, 0, 0, 3), 23, 23, 23, 23, {kDataShort}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put("C.KUR", c.file);
        editor::CursorFileName().Assign("C.KUR");
        // Whatever was drawn before is gone after any load.
        editor::CursorGrid().fill(0);
        editor::CursorGrid()[0] = 77;
        ExpectMessages(editor::LoadCursorFile, c.messages);
        // Spelled out as an empty grid, because a file with too few pixels would still give Placed
        // some cells to fill, and a load must show none of them.
        const editor::Grid want = c.ox < 0 ? editor::Grid{} : Placed(c.file, c.ox, c.oy);
        EXPECT_TRUE(editor::CursorGrid() == want);
        EXPECT_EQ(editor::HotSpot().x, c.hot_x);
        EXPECT_EQ(editor::HotSpot().y, c.hot_y);
        EXPECT_TRUE(ViewShowsGrid());
        EXPECT_EQ(editor::CursorFileName(), "C.KUR");

        // The reader over bytes, which the fuzz target drives, reads alike.
        const editor::CursorFileLoad decoded =
            editor::DecodeCursorFile(c.file.data(), c.file.size());
        EXPECT_TRUE(decoded.grid == want);
        EXPECT_EQ(decoded.hot_spot.x, c.hot_x);
        EXPECT_EQ(decoded.hot_spot.y, c.hot_y);
        // Each flag stands for one message, so their sum must match the number of boxes: the
        // 2-byte file sets two of them, for the hot spot and the pixels.
        EXPECT_EQ(size_t(decoded.size_invalid + decoded.hot_spot_moved + decoded.pixels_short),
                  c.messages.size());
    }
}

// Covers a missing file, a directory in place of a file and a name longer than the editor keeps.
// In each case the name stays set although the load failed.
TEST_F(FilesTest, NamesThatCannotBeOpenedAreReportedAndEmptyTheGrid) {
    fs::create_directory(Host("SUB"));
    const std::string long_name(300, 'A');
    const std::string names[] = {"NOSUCH.KUR", "SUB", long_name};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        editor::CursorFileName().Assign(name);  // kept to its first 255 characters
        // A drawn cell and a hot spot away from the corner, so that the reset to an empty grid and
        // (0, 0) can be seen.
        editor::CursorGrid()[100] = 3;
        editor::HotSpot() = {5, 5};
        // Put together in a ShortText like the editor's own texts, since the long name with the
        // words around it comes to more than 255 characters.
        common::ShortText message("Soubor ");
        message.Append(name.substr(0, 255));
        message.Append(" neexistuje nebo nejde otevřít."_cp852);
        ExpectMessages(editor::LoadCursorFile, {std::string(message.view())});
        EXPECT_TRUE(editor::CursorGrid() == editor::Grid{});
        EXPECT_EQ(editor::HotSpot().x, 0);
        EXPECT_EQ(editor::HotSpot().y, 0);
        EXPECT_TRUE(ViewShowsGrid());
        EXPECT_EQ(editor::CursorFileName().view(), name.substr(0, 255));
    }
}

struct Cell {
    int c, r;
    uint8_t colour;
};
// The hot spot is given in grid coordinates, while the file holds it relative to the top-left
// corner of the drawn area.
struct SaveCase {
    const char* name;
    std::vector<Cell> cells;
    int hot_x, hot_y;
    Bytes file;
};

// The saved area is the smallest rectangle around the non-zero cells. With cells (10, 5) and (12,
// 6) it is 3 x 2 from (10, 5), so a hot spot at (7, 4) is written as -3 and -1, bytes 0xFD and
// 0xFF, followed by the rows 3 0 0 and 0 0 4.
TEST_F(FilesTest, SaveTrimsToTheDrawnCellsWithTheHotSpotRelativeToThem) {
    const SaveCase cases[] = {
        {"one cell at (0, 0)", {{0, 0, 9}}, 0, 0, {1, 1, 0, 0, 9}},
        {"cells at (0, 0) and (1, 1)", {{0, 0, 9}, {1, 1, 4}}, 1, 0, {2, 2, 1, 0, 9, 0, 0, 4}},
        {"hot spot left of and above the drawing",
         {{10, 5, 3}, {12, 6, 4}},
         7,
         4,
         {3, 2, 0xFD, 0xFF, 3, 0, 0, 0, 0, 4}},
        {"hot spot far right and below", {{0, 0, 1}}, 47, 47, {1, 1, 47, 47, 1}},
        {"inner empty row and column kept",
         {{5, 5, 1}, {7, 7, 2}},
         6,
         6,
         {3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"bottom-right corner", {{47, 47, 200}}, 47, 47, {1, 1, 0, 0, 200}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor::CursorGrid().fill(0);
        for (const Cell& cell : c.cells)
            editor::CursorGrid()[size_t(cell.r * 48 + cell.c)] = cell.colour;
        editor::HotSpot() = {int8_t(c.hot_x), int8_t(c.hot_y)};
        editor::CursorFileName().Assign("OUT.KUR");
        // A copy taken before the save, to show that trimming affects the file only and not the
        // drawing.
        const editor::Grid grid = editor::CursorGrid();
        ExpectMessages(editor::SaveCursorFile, {});
        EXPECT_EQ(Get("OUT.KUR"), c.file);
        EXPECT_TRUE(editor::CursorGrid() == grid);
        // Nothing but the target may remain, so the temporary file has to be gone. The name is the
        // same for all cases, so from the second on the save also replaces an existing file.
        EXPECT_EQ(Listing(), std::vector<std::string>{"OUT.KUR"});
    }
}

// The grid is not cleared between the save and the load, so the comparison also shows that the
// cells at their old places are gone.
TEST_F(FilesTest, ASavedCursorComesBackCentredWithItsHotSpot) {
    editor::CursorGrid()[5 * 48 + 10] = 3;
    editor::CursorGrid()[6 * 48 + 12] = 4;
    editor::HotSpot() = {7, 4};
    editor::CursorFileName().Assign("ROUND.KUR");
    ExpectMessages(editor::SaveCursorFile, {});
    ExpectMessages(editor::LoadCursorFile, {});
    // 3 x 2 centred at (22, 23); the hot spot 3 left and 1 above the image.
    editor::Grid want{};
    want[23 * 48 + 22] = 3;
    want[24 * 48 + 24] = 4;
    EXPECT_TRUE(editor::CursorGrid() == want);
    EXPECT_EQ(editor::HotSpot().x, 19);
    EXPECT_EQ(editor::HotSpot().y, 22);
    EXPECT_TRUE(ViewShowsGrid());
}

TEST_F(FilesTest, ASaveThatSucceedsReplacesTheOldFileCompletely) {
    // Far longer than the 5 bytes saved over it, so any tail of the old contents would show.
    Put("OLD.KUR", Bytes(500, 0x11));
    editor::CursorGrid()[0] = 9;
    editor::CursorFileName().Assign("OLD.KUR");
    ExpectMessages(editor::SaveCursorFile, {});
    EXPECT_EQ(Get("OLD.KUR"), (Bytes{1, 1, 0, 0, 9}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"OLD.KUR"});
}

// Relies on the grid being empty after SetUp. The old file must keep its bytes, not be replaced by
// an empty cursor.
TEST_F(FilesTest, AnEmptyDrawingTouchesNoFile) {
    Put("OLD.KUR", Cursor(2, 2, 0, 0));
    editor::CursorFileName().Assign("OLD.KUR");
    ExpectMessages(editor::SaveCursorFile,
                   {std::string("Kreslicí plocha je prázdná, není co ukládat."_cp852)});
    EXPECT_EQ(Get("OLD.KUR"), Cursor(2, 2, 0, 0));
    EXPECT_EQ(Listing(), std::vector<std::string>{"OLD.KUR"});
    EXPECT_TRUE(input::PointerShown());
}

// The replacement's host calls: the n-th (from 1) fails as a full disk or
// a failing device would.
struct HostFaults {
    // Static because the hook is a plain function without an object to keep its state in; only one
    // HostFaults can therefore be in use at a time.
    static inline int calls = 0, fail_at = 0;
    // The count goes on after the failure, so just one call fails and any later ones, such as
    // those that clean up, succeed.
    static int Hook(platform::ReplaceStep) { return ++calls == fail_at ? ENOSPC : 0; }
    explicit HostFaults(int n) {
        calls = 0;
        fail_at = n;
        platform::SetReplaceFaultHook(Hook);
    }
    // Removing the hook at the end of the scope lets later saves run without faults.
    ~HostFaults() { platform::SetReplaceFaultHook(nullptr); }
};

TEST_F(FilesTest, ASaveThatFailsAtAnyStepLeavesTheOldFileIntact) {
    // Cells (1, 1) and (4, 2) span 4 x 2 cells from (1, 1), and the untouched hot spot (0, 0)
    // becomes -1, -1, or 0xFF twice.
    const Bytes saved = {4, 2, 0xFF, 0xFF, 9, 0, 0, 0, 0, 0, 0, 9};
    // Run with and without an earlier file, since a failed save must neither damage an old target
    // nor leave a new one behind.
    for (const bool old_file : {true, false}) {
        // Every host call of the replacement fails in turn; the last one,
        // the directory flush, comes after the rename.
        for (int n = 1; n <= platform::kReplaceStepCount; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + (old_file ? "" : ", no file before"));
            fs::remove(Host("OLD.KUR"));
            if (old_file) Put("OLD.KUR", Cursor(3, 3, 1, 1));
            editor::CursorGrid().fill(0);
            editor::CursorGrid()[48 + 1] = 9;
            editor::CursorGrid()[2 * 48 + 4] = 9;
            editor::CursorFileName().Assign("OLD.KUR");
            {
                // Nothing created beside the target: it cannot be written.
                HostFaults faults(n);
                ExpectMessages(
                    editor::SaveCursorFile,
                    {n == 1 ? std::string("Soubor OLD.KUR nejde otevřít pro zápis."_cp852)
                            : std::string("Chyba při zápisu do souboru OLD.KUR"_cp852)});
            }
            // By the last step the rename is done, so the target already holds the new bytes even
            // though the save reports an error. At every earlier step the target is as it was
            // before.
            if (n == platform::kReplaceStepCount) {
                EXPECT_EQ(Get("OLD.KUR"), saved);
                EXPECT_EQ(Listing(), std::vector<std::string>{"OLD.KUR"});
            } else if (old_file) {
                EXPECT_EQ(Get("OLD.KUR"), Cursor(3, 3, 1, 1));
                EXPECT_EQ(Listing(), std::vector<std::string>{"OLD.KUR"});
            } else {
                // With no file before, neither a partial target nor the temporary file may be
                // left.
                EXPECT_TRUE(Listing().empty());
            }
            EXPECT_TRUE(input::PointerShown());
        }
    }
    // And the program goes on: the next save succeeds.
    ExpectMessages(editor::SaveCursorFile, {});
    EXPECT_EQ(Get("OLD.KUR"), saved);
}

// Leftovers are deleted, never renamed to a cursor file, as their contents may be incomplete. An
// empty name means the current directory; otherwise the directory part of the name decides where
// to look.
TEST_F(FilesTest, LeftoversOfAKilledSaveAreRemovedNotPromoted) {
    fs::create_directory(Host("SUB"));
    for (const char* name : {"ZUVRSAVE.$$$", "ZUVRSAVE.$$B", "SUB/ZUVRSAVE.$$$"}) {
        Put(name, Cursor(2, 2, 0, 0));
    }
    Put("SUB/KEEP.KUR", Cursor(1, 1, 0, 0));
    editor::RemoveSaveLeftovers("");
    EXPECT_EQ(Listing(), std::vector<std::string>{"SUB"});
    // The cursor file named in the call must survive; only the leftover beside it goes.
    editor::RemoveSaveLeftovers("SUB\\KEEP.KUR");
    EXPECT_EQ(fs::exists(Host("SUB/ZUVRSAVE.$$$")), false);
    EXPECT_EQ(Get("SUB/KEEP.KUR"), Cursor(1, 1, 0, 0));
}

TEST_F(FilesTest, TargetsThatCannotBeWrittenAreReported) {
    // A directory nobody may write into: a read-only one for an ordinary
    // user; root writes everywhere but in /proc.
    std::string locked = "RO\\NEW.KUR";
    if (geteuid() == 0) {
        locked = "C:\\PROC\\NEW.KUR";
    } else {
        fs::create_directory(Host("RO"));
        fs::permissions(Host("RO"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    fs::create_directory(Host("SUB"));
    // Three ways to fail: a directory that refuses new files, a target that is itself a directory,
    // and a path through a directory that does not exist.
    const std::string names[] = {locked, "SUB", "NODIR\\NEW.KUR"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        editor::CursorGrid()[0] = 9;
        editor::CursorFileName().Assign(name);
        ExpectMessages(editor::SaveCursorFile,
                       {"Soubor " + name + std::string(" nejde otevřít pro zápis."_cp852)});
        // The save must not replace a directory that has the target's name.
        EXPECT_TRUE(fs::is_directory(Host("SUB")));
        EXPECT_EQ(editor::CursorFileName().view(), name);
    }
    // RO is only created for an ordinary user, so only then can it be checked for leftovers.
    if (geteuid() != 0) {
        EXPECT_TRUE(fs::is_empty(Host("RO")));
    }
    // A failed save does not create the missing directory on the way.
    EXPECT_FALSE(fs::exists(Host("NODIR")));
}

// Up to 19 characters are shown whole. A longer name becomes three dots and its last 16
// characters, again 19 in all.
TEST_F(FilesTest, TheFileNameFieldShowsShortNamesWholeAndLongOnesByTheirEnd) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"C:\\ZUVROL\\ARROW.KUR", "C:\\ZUVROL\\ARROW.KUR"},               // 19 characters
        {"C:\\CURSORS\\SETS\\ONE\\HANDS1.KUR", "...S\\ONE\\HANDS1.KUR"},  // 30
        {"C:\\A.KUR", "C:\\A.KUR"},  // shown after the long one, which it fully replaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor::CursorFileName().Assign(c.name);
        editor::ShowFileName();
        input::HidePointer();
        const std::vector<uint8_t> got(platform::Vram(), platform::Vram() + kWidth * 80);
        // The expected strip is cleared to 0 and gets only the field, so the top 80 rows must hold
        // nothing else after ShowFileName either.
        display::FillBoxRaw(0, 0, 639, 79, 0);
        common::ShortText text(c.shown);
        // The spaces wipe what a longer name left: the 8 characters of C:\A.KUR and 11 spaces
        // cover the 19 shown before.
        text.Append(std::string(11, ' '));
        display::DrawTextField(486, 60, 2, 0, text);
        const std::vector<uint8_t> want(platform::Vram(), platform::Vram() + kWidth * 80);
        input::ShowPointer();
        EXPECT_TRUE(got == want);
    }
}

TEST_F(FilesTest, TheFileDialogSetsTheNameAndCancellingKeepsIt) {
    editor::CursorFileName().Assign("KEEP.KUR");
    support::DriveScript("key Esc\n");
    editor::ChooseCursorFile(false);
    EXPECT_EQ(editor::CursorFileName(), "KEEP.KUR");

    // Typing a bare name must give a full path: the current directory, a backslash and the name.
    support::DriveScript("key Tab\ntype NEW.KUR\nkey Enter\n");
    editor::ChooseCursorFile(false);
    // All steps used means the dialog closed on the final Enter and not earlier.
    EXPECT_EQ(support::ScriptStepsLeft(), 0u);
    common::ShortText directory;
    storage::GetCurrentDirectory(0, directory);
    EXPECT_EQ(editor::CursorFileName().view(), std::string(directory.view()) + "\\NEW.KUR");
    EXPECT_FALSE(fs::exists(Host("NEW.KUR")));  // choosing neither loads nor saves
}

}  // namespace
