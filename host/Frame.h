// What the adapter shows, as palette indices: the hosts' one view of the
// picture. Graphics modes show VRAM from offset 0; the text screen is drawn
// 8 x 16 pixels a cell (640 x 400) with the console font, in the attribute
// colours of VGA text (foreground bits 0-3, background bits 4-6, which are
// the first 16 entries of the default palette).
//
// The frame watch keeps a shadow of the last picture it saw, so a host can
// tell at each poll whether the program drew anything and which rows need
// converting and uploading.
#pragma once

#include <cstdint>
#include <string>

#include "host/IndexedPng.h"

namespace host {

inline constexpr int kTextCellWidth = 8, kTextCellHeight = 16;

// The visible picture now, with the DAC scaled to 8 bits (formats::Scale6To8).
void CaptureScreen(Picture* image);
bool WriteScreenshot(const std::string& path, std::string* error);

// The screenshot a run writes when it ends (--screenshot): once, when the
// script is used up or at the program's exit, whichever comes first.
struct FinalScreenshot {
    std::string path;  // empty: none
    bool written = false;
};
// Writes it unless there is none or it is written already. False, with the
// reason on stderr, when the write failed, so the run can report a failure.
bool WriteFinalScreenshot(FinalScreenshot& shot);
// The 80 x 25 text screen drawn into a 640 x 400 index buffer.
void RenderTextScreen(uint8_t* pixels);

// Resets the watch: the next check reports the whole picture as new.
void FrameInit();
// Shows the text screen in place of a graphics picture. A console message
// written while a graphics mode is set (the fatal error screen asking about
// the mouse) would on a real adapter appear over the picture; the window
// shows the text screen while the program waits for the answer.
void FrameShowConsole(bool show);
// Compares the visible picture, the DAC and the text screen with what the
// last check saw. Returns true when anything changed; the change is added to
// the dirty area. Only the rows the program wrote since the last check are
// compared (platform::TakeVramDamage), so a program that writes nothing
// costs no comparison at all; while the program shows its pointer
// (platform::PointerDrawing) nothing is taken and the result says whether
// writes wait.
bool FrameCheck();
// How many checks compared rows of the picture since FrameInit.
uint64_t FrameCompares();

// Where a picture goes in an output of out_width x out_height pixels: the
// largest whole-number magnification that fits (at least 1), centred, so
// the rest is an even black border.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0, scale = 1;
};
PictureRect FitPicture(int out_width, int out_height, int width, int height);

struct FrameDirty {
    int first_row = 0, last_row = -1;  // rows of the picture, inclusive; none when last < first
    bool palette = false;              // the DAC changed: every row needs converting
    bool resized = false;              // the picture's size changed
    bool any() const { return palette || resized || last_row >= first_row; }
};
// The dirty area since the last take, which it clears.
FrameDirty FrameTakeDirty();
const uint8_t* FramePixels();  // the shadow: the picture of the last check
int FrameWidth();
int FrameHeight();

// The DAC as 0xAARRGGBB values.
void BuildPaletteTable(const uint8_t* dac, uint32_t table[256]);
// Converts rows first..last of an index picture into 32-bit pixels.
void ConvertRows(const uint8_t* pixels, int width, int first, int last, const uint32_t* table,
                 uint32_t* out, int out_pitch_pixels);

}  // namespace host
