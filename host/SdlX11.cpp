// The window's real size on an X server (see SdlX11.h).
// Its own file: the X11 headers that SDL_syswm.h brings define macros
// (None, Bool, Status) that the rest of the host's code must not see. SDL's
// headers come first, before SdlApi.h turns their names into the table's.
#include "host/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

#include "host/SdlApi.h"

namespace host::sdl {

bool RealWindowSize(SDL_Window* window, int* width, int* height) {
    // SDL links libX11 itself; it is looked up among the loaded libraries
    // only, never loaded for this.
    using WmInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
    using Attributes = Status (*)(Display*, Window, XWindowAttributes*);
    static WmInfo wm_info = nullptr;
    static Attributes attributes = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (void* sdl = SdlLibrary())
            wm_info = reinterpret_cast<WmInfo>(dlsym(sdl, "SDL_GetWindowWMInfo"));
        if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD)) {
            attributes = reinterpret_cast<Attributes>(dlsym(x11, "XGetWindowAttributes"));
        }
    }
    if (wm_info == nullptr || attributes == nullptr) return false;
    SDL_SysWMinfo info;
    std::memset(&info, 0, sizeof info);
    SDL_VERSION(&info.version);
    if (!wm_info(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attrs;
    if (attributes(info.info.x11.display, info.info.x11.window, &attrs) == 0) return false;
    *width = attrs.width;
    *height = attrs.height;
    return true;
}

}  // namespace host::sdl
