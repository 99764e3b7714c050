// The test seams of the SDL host (SdlSeams.cpp): the event script pushed as
// real SDL events, and the frame log, which the window host in Sdl.cpp
// calls. Only host/Sdl*.cpp include this.
#pragma once

#include <string>

#include "host/Script.h"

namespace host::sdl {

// ZUVROL_SDL_FRAMES: a line in DIR/log.txt, and the picture just presented
// as DIR/frame-N.png with its "present N" line.
void LogLine(const std::string& line);
void LogFrame();

// ZUVROL_SDL_EVENTS: the SDL events of one script step; the whole click a
// step begins when quick clicks are asked for (false when it begins none);
// and closing the window as a person would (ZUVROL_SDL_CLOSE).
void PushStep(const ScriptStep& step);
bool PushQuickClick(const ScriptStep& step);
void PushWindowClose();

}  // namespace host::sdl
