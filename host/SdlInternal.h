// What the parts of the SDL host share: its state record and the picture's
// placement in the window, both kept by Sdl.cpp. The present has its header
// (SdlPresent.h), as the test seams do (SdlSeams.h). Only host/Sdl*.cpp
// include this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Frame.h"
#include "host/Options.h"
#include "host/PollStep.h"
#include "host/Script.h"
#include "host/Sdl.h"
#include "host/SdlApi.h"

namespace host::sdl {

// The event script of the test seam, and the state of the pointer and the
// modifier keys it simulates.
struct EventScript {
    bool active = false;
    Script script;
    ScriptPlayer player;
    int window_x = 0, window_y = 0;
    uint32_t buttons = 0;    // SDL button mask
    uint16_t modifiers = 0;  // SDL_Keymod
    bool close_at_end = false;
    bool quick_clicks = false;
    bool closed = false;
};

struct SdlState {
    SDL_Window* window = nullptr;
    // The picture goes straight into the window's own surface (see
    // Present in SdlPresent.cpp); a surface of another depth gets a 32-bit one
    // between them.
    SDL_Surface* surface = nullptr;  // the window surface last drawn into
    int surface_width = 0, surface_height = 0;
    SDL_Surface* staging = nullptr;             // 32-bit, for a window surface of another depth
    PictureRect place;                          // where the picture sits in the surface
    bool redraw_all = false;                    // a present failed after taking the dirty rows
    int picture_width = 0, picture_height = 0;  // 0 until the first present
    std::vector<uint32_t> line;                 // one magnified row
    uint32_t palette[256] = {};                 // in the surface's pixel format
    MouseMode mouse_mode = MouseMode::Relative;
    bool captured = false;
    uint8_t swallowed_buttons = 0;  // the capturing click, kept from the program
    uint16_t program_buttons = 0;   // buttons the program sees down
    bool fullscreen = false;
    uint8_t text_scan_code = 0;  // scan code for the next text event
    PollState poll;              // the poll rule's state (PollStep.h); its clock is NowUs
    FinalScreenshot screenshot;
    bool failed = false;
    bool stats = false;
    SdlStats counters;
    EventScript events;
    std::string frame_log;  // ZUVROL_SDL_FRAMES: the directory of presented frames
};
// The one instance, defined in Sdl.cpp.
extern SdlState state;

// Window coordinates of the middle of a picture pixel, and the picture
// pixel under window coordinates (clamped to the picture), both by the
// placement of the last present. False before the first present.
bool PictureToWindow(int x, int y, int* window_x, int* window_y);
bool WindowToPicture(int window_x, int window_y, int* x, int* y);

}  // namespace host::sdl
