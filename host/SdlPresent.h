// The window host's present (SdlPresent.cpp). Only host/Sdl*.cpp include
// this.
#pragma once

namespace host::sdl {

// Draws the changed rows of the picture into the window and shows them
// (SdlPresent.cpp); the next present after one that could not draw draws
// everything.
void Present();

}  // namespace host::sdl
