// Helpers for the tests of the toolkit's controls and dialogs: the machine
// started as the editor starts it, and the screen read back for checks.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/IndexedPng.h"
#include "platform/Machine.h"

namespace support {

inline constexpr int kScreenWidth = 640, kScreenHeight = 480;

// Resets the machine with these options and starts the program's units as
// the editor starts them, in the 640 x 480 mode, with the toolkit's font,
// its pointer (when pointer is set) and its text table (when texts is set);
// the data files are found where the build puts them. The program ending
// inside the test aborts it, so an unexpected end can never pass for a
// finished test.
::testing::AssertionResult StartToolkit(const platform::MachineOptions& options = {},
                                        bool texts = true, bool pointer = true);

// Makes a fresh directory prefix-XXXXXX in the working directory and starts
// the toolkit with it as the machine's current directory; dir gets its
// absolute path, which the test removes when it is done.
::testing::AssertionResult StartToolkitInNewDirectory(const char* prefix, std::string* dir);

// Starts the toolkit on a portable machine whose drive E: is the host
// directory tree, with the further drives and floppy drives given, the
// directory unit reset and the default font selected. The data files are
// read from the build before the current directory moves to E:\.
::testing::AssertionResult StartToolkitOnDriveE(
    const std::string& tree, int floppies = 0, const std::vector<platform::DriveMapping>& more = {},
    bool pointer = true);

// The exit hook for tests that do not expect the program to end: the
// program ending inside a test would end the test binary with code 0, which
// reads as a pass, so the hook aborts instead. Use it as the at_exit of
// platform::HostHooks.
void EndUnexpectedly(int code);

// The visible page, one palette index per pixel.
std::vector<uint8_t> Screen();
uint8_t Pixel(int x, int y);
// The pixels of a colour in a rectangle of the page, corners inclusive.
int CountColour(int x1, int y1, int x2, int y2, uint8_t colour);
// The visible page without the pointer, which is shown again if it was.
std::vector<uint8_t> BareScreen();
// A busy picture over the whole page, so a restore that is off by a pixel
// or a row shows.
void FillPattern();
// Moves the pointer to (x, y) and shows it there.
void ShowPointerAt(int16_t x, int16_t y);

// Takes heap until no more than keep bytes are free. The blocks are never
// given back; the next machine reset renews the heap.
void SqueezeHeap(size_t keep);

// The bounding box, inclusive, of the pixels that differ between two pages;
// x2 < x1 when none does or the sizes differ.
struct ChangedBox {
    int x1 = kScreenWidth, y1 = kScreenHeight, x2 = -1, y2 = -1;
};
ChangedBox Changed(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

// A part of an image, corners inclusive, with its palette.
host::Picture Crop(const host::Picture& whole, int x1, int y1, int x2, int y2);
// A part of the screen as the host presents it.
host::Picture CropScreen(int x1, int y1, int x2, int y2);

// The swap files of the extended-memory stand-in: those in the run's
// private directory, and (--portable) those in a host directory.
int SwapFiles(const std::string& dir);

}  // namespace support
