// Loading libSDL2 for the window host (see SdlApi.h).
#include "host/SdlApi.h"

#include <dlfcn.h>

namespace host::sdl {

// Every entry is null until LoadSdl succeeds, so no renamed SDL function may be called before
// that.
SdlApi api;

namespace {
void* loaded_library = nullptr;
}  // namespace

bool LoadSdl(std::string* error) {
    static void* library = nullptr;
    if (library != nullptr) return true;
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        *error = std::string("cannot load SDL 2 (libSDL2-2.0.so.0): ") + (why ? why : "not found");
        return false;
    }
    // Filled aside, so a failed load leaves api untouched and the library can be closed.
    SdlApi loaded;
    bool complete = true;
// The argument meets only # and ##, so SdlApi.h's renaming macros never expand it: SDL_Init gives
// entry SDL_Init_ and symbol "SDL_Init". The error keeps the first missing name.
#define ZUVROL_SDL_LOAD(name)                                                          \
    loaded.name##_ = reinterpret_cast<decltype(loaded.name##_)>(dlsym(handle, #name)); \
    if (loaded.name##_ == nullptr && complete) {                                       \
        *error = "the SDL 2 library lacks " #name;                                     \
        complete = false;                                                              \
    }
    ZUVROL_SDL_FUNCTIONS(ZUVROL_SDL_LOAD)
#undef ZUVROL_SDL_LOAD
    if (!complete) {
        dlclose(handle);
        return false;
    }
    api = loaded;
    // Set only on success, so a failed load is tried again on the next call.
    library = handle;
    loaded_library = handle;
    return true;
}

void* SdlLibrary() { return loaded_library; }

}  // namespace host::sdl
