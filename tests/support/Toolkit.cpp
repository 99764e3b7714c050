/*
 * Brings the emulated machine and the toolkit up for a test and gives it tools to read and disturb
 * the screen, pointer and heap. The two starters with a directory or a drive end in StartToolkit,
 * which must succeed before the other helpers touch video memory or the mouse. Screen comparisons
 * work on copies: take one with Screen or BareScreen, act, take another and pass both to Changed.
 */
#include "tests/support/Toolkit.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/Display.h"
#include "host/Frame.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/VideoMemory.h"
#include "storage/Directory.h"
#include "storage/Files.h"
#include "tests/support/Units.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace support {
// Serves as the exit hook: a program that ends itself would otherwise take the test process with
// it unnoticed, so it aborts with a message.
void EndUnexpectedly(int) {
    std::fputs("the program ended inside a test\n", stderr);
    std::abort();
}

::testing::AssertionResult StartToolkit(const platform::MachineOptions& options, bool texts,
                                        bool pointer) {
    if (!StartUnits(options)) {
        return ::testing::AssertionFailure() << "the machine did not reset";
    }
    const char* data[] = {ZUVROL_BUILD_DATA_DIR};
    platform::DosSetDataDirectories(data, 1);
    // Replaces both hooks and leaves no poll hook, so a script has to be installed after this
    // call.
    platform::SetHostHooks({nullptr, EndUnexpectedly});
    input::MouseStartup();
    toolkit::ToolkitStartup({.pointer = pointer, .texts = texts});
    if (toolkit::DefaultFont().glyphs == nullptr) {
        return ::testing::AssertionFailure() << "the toolkit's font did not load";
    }
    // Works in both directions: texts must be there when asked for, and the table must be empty
    // when not.
    if ((toolkit::ToolkitTexts().count > 0) != texts) {
        return ::testing::AssertionFailure()
               << "the text table holds " << toolkit::ToolkitTexts().count << " texts";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartToolkitInNewDirectory(const char* prefix, std::string* dir) {
    // A plain prefix makes the directory under the current one; the path handed out is absolute.
    // It is not removed here.
    std::string pattern = std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return ::testing::AssertionFailure() << "no directory " << pattern << " could be made";
    }
    *dir = std::filesystem::absolute(pattern).string();
    platform::MachineOptions options;
    options.host_current_directory = *dir;
    return StartToolkit(options);
}

::testing::AssertionResult StartToolkitOnDriveE(const std::string& tree, int floppies,
                                                const std::vector<platform::DriveMapping>& more,
                                                bool pointer) {
    platform::MachineOptions options;
    options.floppy_drives = floppies;
    options.drives.push_back({'E', tree});
    options.drives.insert(options.drives.end(), more.begin(), more.end());
    ::testing::AssertionResult started = StartToolkit(options, true, pointer);
    if (!started) return started;
    // Comes after the toolkit is up and before the change to E:, whose mapping was set in the
    // options at the reset.
    storage::DirectoryInit();
    display::SelectFont(toolkit::DefaultFont(), true);
    if (storage::ChangeDirectory("E:\\") != 0) {
        return ::testing::AssertionFailure() << "drive E: could not be made current";
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> Screen() {
    return {platform::Vram(), platform::Vram() + kScreenWidth * kScreenHeight};
}

uint8_t Pixel(int x, int y) { return platform::Vram()[size_t(y) * kScreenWidth + size_t(x)]; }

// Both corners are included, so equal corners examine one pixel.
int CountColour(int x1, int y1, int x2, int y2, uint8_t colour) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) count += Pixel(x, y) == colour;
    return count;
}

// Takes the pointer off the screen for the copy and restores it only if it was shown, leaving its
// state as found.
std::vector<uint8_t> BareScreen() {
    const bool shown = input::PointerShown();
    input::HidePointer();
    std::vector<uint8_t> screen = Screen();
    if (shown) input::ShowPointer();
    return screen;
}

void FillPattern() {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
        // Neighbours in a row differ by 7 and a row repeats only after 256 pixels, so a shifted
        // copy shows. At width 640, pixel (3, 2) has i = 1283 and gets 8983 mod 256 = 23.
        platform::Vram()[i] = uint8_t(i * 7 + i / kScreenWidth);
    }
}

void ShowPointerAt(int16_t x, int16_t y) {
    input::SetMousePos(x, y);
    input::PollMouse();
    input::ShowPointer();
}

void SqueezeHeap(size_t keep) {
    while (platform::HeapMemAvail() > keep) {
        // Takes the largest block but no more than the excess. With 100000 bytes free, a largest
        // block of 60000 and keep 30000, it asks for 60000 first and then for what is still above
        // keep. The blocks are never freed here.
        const size_t size = std::min(platform::HeapMaxAvail(), platform::HeapMemAvail() - keep);
        if (size == 0 || platform::HeapAlloc(size) == nullptr) break;
    }
}

// Grows the box around each differing pixel, edges included. Equal screens, or copies of different
// sizes, return the box as constructed.
ChangedBox Changed(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    ChangedBox box;
    if (before.size() != after.size()) return box;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = size_t(y) * kScreenWidth + size_t(x);
            if (i >= before.size() || before[i] == after[i]) continue;
            box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
            box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
        }
    return box;
}

host::Picture Crop(const host::Picture& whole, int x1, int y1, int x2, int y2) {
    host::Picture part;
    // Both edges belong to the part: columns 10 to 19 give a width of 10. The box must lie inside
    // the whole picture, as the copy does not check it.
    part.width = x2 - x1 + 1;
    part.height = y2 - y1 + 1;
    part.palette = whole.palette;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            part.indices.push_back(whole.indices[size_t(y) * whole.width + size_t(x)]);
        }
    return part;
}

host::Picture CropScreen(int x1, int y1, int x2, int y2) {
    host::Picture whole;
    host::CaptureScreen(&whole);
    return Crop(whole, x1, y1, x2, y2);
}

int SwapFiles(const std::string& dir) {
    int count = 0;
    // Looks in dir and in the run directory, skipping an empty name; subdirectories are not
    // searched.
    for (const std::string& place : {dir, platform::DosRunDirectory()}) {
        if (place.empty()) continue;
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            count += entry.path().extension() == ".$$$";
        }
    }
    return count;
}

}  // namespace support
