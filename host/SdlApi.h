// The SDL functions the window host calls, reached through a table that
// LoadSdl fills from libSDL2 at run time. The editor is not linked against
// SDL, so a headless run (the tests, scripts, conversions) loads none of
// the fifty libraries SDL brings with it; only opening a window does.
//
// Include this instead of <SDL.h>: after SDL's own declarations it renames
// every function below to its entry in the table, so the host's code reads
// as plain SDL. Only host/Sdl*.cpp include it.
#pragma once

#include <SDL.h>

#include <string>

#define ZUVROL_SDL_FUNCTIONS(X)       \
    X(SDL_Init)                       \
    X(SDL_Quit)                       \
    X(SDL_GetError)                   \
    X(SDL_SetHint)                    \
    X(SDL_GetCurrentVideoDriver)      \
    X(SDL_getenv)                     \
    X(SDL_strcmp)                     \
    X(SDL_strlcpy)                    \
    X(SDL_GetTicks)                   \
    X(SDL_GetPerformanceCounter)      \
    X(SDL_GetPerformanceFrequency)    \
    X(SDL_CreateWindow)               \
    X(SDL_DestroyWindow)              \
    X(SDL_GetWindowID)                \
    X(SDL_SetWindowTitle)             \
    X(SDL_SetWindowFullscreen)        \
    X(SDL_GetWindowSurface)           \
    X(SDL_UpdateWindowSurface)        \
    X(SDL_UpdateWindowSurfaceRects)   \
    X(SDL_CreateRGBSurfaceWithFormat) \
    X(SDL_FreeSurface)                \
    X(SDL_LockSurface)                \
    X(SDL_UnlockSurface)              \
    X(SDL_FillRect)                   \
    X(SDL_UpperBlit)                  \
    X(SDL_MapRGB)                     \
    X(SDL_PollEvent)                  \
    X(SDL_WaitEventTimeout)           \
    X(SDL_PushEvent)                  \
    X(SDL_GetModState)                \
    X(SDL_SetModState)                \
    X(SDL_GetKeyFromScancode)         \
    X(SDL_GetMouseState)              \
    X(SDL_GetMouseFocus)              \
    X(SDL_ShowCursor)                 \
    X(SDL_SetRelativeMouseMode)

namespace host::sdl {

struct SdlApi {
#define ZUVROL_SDL_ENTRY(name) decltype(&::name) name##_ = nullptr;
    ZUVROL_SDL_FUNCTIONS(ZUVROL_SDL_ENTRY)
#undef ZUVROL_SDL_ENTRY
};
extern SdlApi api;

// Loads libSDL2 and fills the table, once. False with *error set when the
// library or one of the functions is missing.
bool LoadSdl(std::string* error);
// The loaded library's handle (null before LoadSdl), for the few functions
// whose declarations need more headers than the host's code can bear.
void* SdlLibrary();

}  // namespace host::sdl

#define SDL_Init (::host::sdl::api.SDL_Init_)
#define SDL_Quit (::host::sdl::api.SDL_Quit_)
#define SDL_GetError (::host::sdl::api.SDL_GetError_)
#define SDL_SetHint (::host::sdl::api.SDL_SetHint_)
#define SDL_GetCurrentVideoDriver (::host::sdl::api.SDL_GetCurrentVideoDriver_)
#define SDL_getenv (::host::sdl::api.SDL_getenv_)
#define SDL_strcmp (::host::sdl::api.SDL_strcmp_)
#define SDL_strlcpy (::host::sdl::api.SDL_strlcpy_)
#define SDL_GetTicks (::host::sdl::api.SDL_GetTicks_)
#define SDL_GetPerformanceCounter (::host::sdl::api.SDL_GetPerformanceCounter_)
#define SDL_GetPerformanceFrequency (::host::sdl::api.SDL_GetPerformanceFrequency_)
#define SDL_CreateWindow (::host::sdl::api.SDL_CreateWindow_)
#define SDL_DestroyWindow (::host::sdl::api.SDL_DestroyWindow_)
#define SDL_GetWindowID (::host::sdl::api.SDL_GetWindowID_)
#define SDL_SetWindowTitle (::host::sdl::api.SDL_SetWindowTitle_)
#define SDL_SetWindowFullscreen (::host::sdl::api.SDL_SetWindowFullscreen_)
#define SDL_GetWindowSurface (::host::sdl::api.SDL_GetWindowSurface_)
#define SDL_UpdateWindowSurface (::host::sdl::api.SDL_UpdateWindowSurface_)
#define SDL_UpdateWindowSurfaceRects (::host::sdl::api.SDL_UpdateWindowSurfaceRects_)
#define SDL_CreateRGBSurfaceWithFormat (::host::sdl::api.SDL_CreateRGBSurfaceWithFormat_)
#define SDL_FreeSurface (::host::sdl::api.SDL_FreeSurface_)
#define SDL_LockSurface (::host::sdl::api.SDL_LockSurface_)
#define SDL_UnlockSurface (::host::sdl::api.SDL_UnlockSurface_)
#define SDL_FillRect (::host::sdl::api.SDL_FillRect_)
#define SDL_UpperBlit (::host::sdl::api.SDL_UpperBlit_)
#define SDL_MapRGB (::host::sdl::api.SDL_MapRGB_)
#define SDL_PollEvent (::host::sdl::api.SDL_PollEvent_)
#define SDL_WaitEventTimeout (::host::sdl::api.SDL_WaitEventTimeout_)
#define SDL_PushEvent (::host::sdl::api.SDL_PushEvent_)
#define SDL_GetModState (::host::sdl::api.SDL_GetModState_)
#define SDL_SetModState (::host::sdl::api.SDL_SetModState_)
#define SDL_GetKeyFromScancode (::host::sdl::api.SDL_GetKeyFromScancode_)
#define SDL_GetMouseState (::host::sdl::api.SDL_GetMouseState_)
#define SDL_GetMouseFocus (::host::sdl::api.SDL_GetMouseFocus_)
#define SDL_ShowCursor (::host::sdl::api.SDL_ShowCursor_)
#define SDL_SetRelativeMouseMode (::host::sdl::api.SDL_SetRelativeMouseMode_)
