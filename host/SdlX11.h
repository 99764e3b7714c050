// The window on an X server (SdlX11.cpp), asked through the X library that
// SDL itself loaded.
#pragma once

struct SDL_Window;

namespace host::sdl {

// On X11: the size the window really has on the X server. Without a
// window manager a full-screen request changes only SDL's idea of the
// window's size; the picture must be placed by the real one. False on other
// video drivers, or when it cannot be asked.
bool RealWindowSize(SDL_Window* window, int* width, int* height);

}  // namespace host::sdl
