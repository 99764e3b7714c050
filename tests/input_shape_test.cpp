// The cursor file reader and the standard pointer: every byte sequence gives
// either the whole shape or a shape without image, never a crash, a leaked
// handle or a leaked block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/Support.h"
#include "toolkit/Toolkit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes small cursor files into a temporary directory that the emulated machine starts in, loads
// them back and checks the shape, the heap and the open file handles. SetUp resets the machine
// before each test, so DOS names resolve against that directory. Bytes reach the reader by file
// name, through a file already open, or straight from memory. The last two tests run the toolkit's
// start-up instead, which needs keyboard, display and mouse initialised first and the graphics
// mode set before MouseStartup.
class ShapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        options.host_current_directory = dir.string();
        ASSERT_TRUE(platform::MachineReset(options));
        platform::SetHostHooks({});
        // The StandardPointer test below fills this list; emptying it here keeps files of a data
        // directory from being found in place of those a test writes.
        platform::DosSetDataDirectories(nullptr, 0);
    }
    void Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the DOS layer opens the file.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Must stay declared before dir, which is initialised from its path.
    support::TempDir temp{"zuvrol-shape"};
    const fs::path dir = temp.path;
};

TEST_F(ShapeTest, ReadsWholeShapesAndRejectsEveryShortOrEmptyFile) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool has_image;
    };
    // Four header bytes (width, height, hot spot x and y) come first, then width * height pixels.
    // A 2 x 2 shape needs 8 bytes in all, so the one with 7 is rejected, while 3 x 2 needs 10 and
    // ignores two extra. A zero in either dimension means no pixels, whatever follows.
    const Case cases[] = {
        {"empty file", {}, false},
        {"header cut after three bytes", {2, 2, 0}, false},
        {"header only", {2, 2, 0, 0}, false},
        {"pixels cut short", {2, 2, 0, 0, 1, 2, 3}, false},
        {"width 0", {0, 5, 0, 0, 1, 2, 3}, false},
        {"height 0", {5, 0, 0, 0, 1, 2, 3}, false},
        {"exact", {3, 2, 1, 1, 1, 2, 3, 4, 5, 6}, true},
        {"bytes after the pixels", {3, 2, 1, 1, 1, 2, 3, 4, 5, 6, 99, 98}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("T.KUR", c.bytes);
        // Measured before the load, so that a block kept after a rejected file, or after the free
        // at the end, shows as a difference.
        const size_t free_before = platform::HeapMemAvail();
        input::CursorShape shape;
        input::LoadCursorShape(shape, "T.KUR");
        EXPECT_EQ(platform::DosOpenHandleCount(), 0);
        if (!c.has_image) {
            EXPECT_EQ(shape.image, nullptr);
            EXPECT_EQ(platform::HeapMemAvail(), free_before);
            continue;
        }
        ASSERT_NE(shape.image, nullptr);
        EXPECT_EQ(shape.width, 3);
        EXPECT_EQ(shape.height, 2);
        EXPECT_EQ(Bytes(shape.image, shape.image + 6), Bytes({1, 2, 3, 4, 5, 6}));
        input::FreeCursorShape(shape);
        EXPECT_EQ(shape.image, nullptr);
        EXPECT_EQ(platform::HeapMemAvail(), free_before);
        // The first free left image null, and the unchanged pointer is what makes this repeat
        // harmless.
        input::FreeCursorShape(shape);  // a second free does nothing
    }
}

// A header may claim up to 255 x 255 pixels; a file that cannot hold them
// must not get the heap to hand out the block first.
TEST_F(ShapeTest, PixelsTheFileCannotHoldAreNeverAllocated) {
    // Pixels claimed against pixels present: 65025 against 3, 2304 against 0, and 6 against 5. The
    // last one misses by a single byte and so pins the exact limit.
    const Bytes cases[] = {
        {255, 255, 0, 0, 1, 2, 3},
        {48, 48, 0, 0},
        {3, 2, 1, 1, 1, 2, 3, 4, 5},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(int(bytes[0]));
        Write("S.KUR", bytes);
        for (const bool from_file : {true, false}) {
            // The peak is compared rather than the free space, because a block allocated and
            // released again within the call would leave the free space unchanged.
            platform::HeapResetPeak();
            const size_t used_before = platform::HeapPeakUsed();
            input::CursorShape shape;
            if (from_file)
                input::LoadCursorShape(shape, "S.KUR");
            else
                input::ReadCursorShapeBytes(shape, bytes.data(), bytes.size());
            EXPECT_EQ(shape.image, nullptr);
            EXPECT_EQ(platform::HeapPeakUsed(), used_before) << "from file " << from_file;
        }
    }
    // The same header over a file that holds its pixels does get the block.
    Bytes whole(4 + 255 * 255, 1);
    // Only the dimensions change; both hot spot bytes keep the fill value 1. The 65029 bytes are
    // exactly the header and 65025 pixels.
    whole[0] = whole[1] = 255;
    input::CursorShape shape;
    input::ReadCursorShapeBytes(shape, whole.data(), whole.size());
    ASSERT_NE(shape.image, nullptr);
    input::FreeCursorShape(shape);
}

TEST_F(ShapeTest, HotSpotIsSignedAndUnchecked) {
    // 0xF6 is 246 unsigned and 246 - 256 = -10 as a signed byte; 0x7F is 127, the largest positive
    // value. Both lie far outside the 1 x 1 image and are still accepted.
    Write("H.KUR", {1, 1, 0xF6, 0x7F, 9});
    input::CursorShape shape;
    input::LoadCursorShape(shape, "H.KUR");
    ASSERT_NE(shape.image, nullptr);
    EXPECT_EQ(shape.hot_x, -10);
    EXPECT_EQ(shape.hot_y, 127);
}

TEST_F(ShapeTest, LargestShapeAndTooLittleHeap) {
    Bytes big(4 + 255 * 255, 7);  // a 255 x 255 header, then the pixels
    big[0] = big[1] = 255;
    big[2] = big[3] = 0;
    Write("BIG.KUR", big);
    input::CursorShape shape;
    input::LoadCursorShape(shape, "BIG.KUR");
    ASSERT_NE(shape.image, nullptr);
    // The last pixel has index 65024, beyond a signed 16-bit range, so a size or offset calculated
    // too narrowly would fail here.
    EXPECT_EQ(shape.image[255 * 255 - 1], 7);
    input::FreeCursorShape(shape);

    // Takes the largest free block until none can hold 65025 pixels. The file is still whole, so
    // the failed load that follows comes from the heap alone.
    while (platform::HeapMaxAvail() >= 255 * 255) {
        ASSERT_NE(platform::HeapAlloc(platform::HeapMaxAvail()), nullptr);
    }
    input::LoadCursorShape(shape, "BIG.KUR");
    EXPECT_EQ(shape.image, nullptr);
    EXPECT_EQ(platform::DosOpenHandleCount(), 0);
}

TEST_F(ShapeTest, MissingFileGivesNoImage) {
    input::CursorShape shape;
    input::LoadCursorShape(shape, "NONE.KUR");
    EXPECT_EQ(shape.image, nullptr);
    input::LoadCursorShape(shape, "");
    EXPECT_EQ(shape.image, nullptr);
}

TEST_F(ShapeTest, ReaderLeavesTheFilesErrorToTheCaller) {
    // The header asks for 4 pixels and only one follows, so the read fails after the header was
    // accepted.
    Write("C.KUR", {2, 2, 0, 0, 1});
    storage::FileVar file;
    storage::AssignFile(file, "C.KUR", storage::FileKind::Byte);
    storage::ResetFile(file);
    ASSERT_EQ(storage::IoResult(file), 0);
    input::CursorShape shape;
    // The caller opened the file and closes it below; the reader reports failure through the null
    // image and leaves the error pending for IoResult.
    input::ReadCursorShape(shape, file);
    EXPECT_EQ(shape.image, nullptr);
    EXPECT_EQ(storage::IoResult(file), storage::kIoReadError);
    storage::CloseFile(file);
}

// The built standard pointer: an arrow of black outline and white inside
// whose hot spot is its tip, made current by the toolkit's start-up and
// released by its shutdown.
TEST_F(ShapeTest, StandardPointerIsLoadedShownAndReleasedByTheToolkit) {
    const char* data[] = {ZUVROL_BUILD_DATA_DIR};
    // Replaces the empty list from SetUp, since the pointer file is not in the temporary
    // directory.
    platform::DosSetDataDirectories(data, 1);
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    toolkit::ToolkitInit();
    display::SetGraphicsMode(0x101);
    input::MouseStartup();
    // Taken after all other initialisation and just before the start-up, so the final comparison
    // covers what start-up allocates and shutdown must return.
    const size_t free_before = platform::HeapMemAvail();
    toolkit::ToolkitStartup({.font = false, .texts = false});

    const input::CursorShape& arrow = toolkit::StandardPointer();
    ASSERT_NE(arrow.image, nullptr);
    EXPECT_EQ(arrow.hot_x, 0);
    EXPECT_EQ(arrow.hot_y, 0);
    EXPECT_EQ(arrow.image[0], 16);  // the tip is drawn, in black
    bool white = false;
    for (int i = 0; i < arrow.width * arrow.height; ++i) {
        const uint8_t c = arrow.image[i];
        // 0 marks a transparent pixel; besides it only white (15) and black (16) may occur.
        EXPECT_TRUE(c == 0 || c == 15 || c == 16) << int(c);
        white = white || c == 15;
    }
    EXPECT_TRUE(white);
    // Start-up makes the shape current but does not show it.
    EXPECT_FALSE(input::PointerShown());

    input::ShowPointer();
    // Copied now so that the check after the shutdown looks at the same pixel.
    const int16_t x = input::Mouse().x, y = input::Mouse().y;
    EXPECT_EQ(platform::Vram()[y * 640 + x], 16);  // the tip is at the mouse position
    toolkit::ToolkitShutdown();
    EXPECT_FALSE(input::PointerShown());
    // Nothing was painted since the mode was set, so the restored background pixel is 0.
    EXPECT_EQ(platform::Vram()[y * 640 + x], 0);
    EXPECT_EQ(toolkit::StandardPointer().image, nullptr);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

// With no data directory and an empty current directory the pointer file cannot be found. Start-up
// must still complete, showing must do nothing without a shape, and shutdown must cope with having
// no image to release.
TEST_F(ShapeTest, MissingStandardPointerLeavesThePointerOff) {
    input::KeyboardInit();
    display::DisplayInit();
    input::MouseInit();
    toolkit::ToolkitInit();
    display::SetGraphicsMode(0x101);
    input::MouseStartup();
    toolkit::ToolkitStartup({.font = false, .texts = false});
    EXPECT_EQ(toolkit::StandardPointer().image, nullptr);
    input::ShowPointer();
    EXPECT_FALSE(input::PointerShown());
    toolkit::ToolkitShutdown();
}

}  // namespace
