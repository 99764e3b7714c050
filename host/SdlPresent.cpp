// The window host's present: the changed rows of the picture, magnified
// and converted through the DAC, into the window's surface, and that part
// of the surface onto the screen. Sdl.cpp decides when a present is due.
#include "host/SdlPresent.h"

#include <algorithm>
#include <cstring>

#include "host/Frame.h"
#include "host/SdlApi.h"
#include "host/SdlInternal.h"
#include "host/SdlSeams.h"
#include "host/SdlX11.h"
#include "platform/Dac.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"

namespace host::sdl {
namespace {

// The palette in the target surface's pixel format.
void BuildSurfacePalette(const SDL_PixelFormat* format) {
    uint32_t argb[256];
    BuildPaletteTable(platform::DacTable(), argb);
    for (int i = 0; i < 256; ++i) {
        state.palette[i] =
            SDL_MapRGB(format, uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i]));
    }
}

// Where the picture goes in the window's surface: centred in the part of
// it the window really shows. Without a window manager a full-screen
// request makes SDL's surface the size of the screen while the window on
// the X server keeps its size and place.
PictureRect PlacePicture(const SDL_Surface* surface, int width, int height) {
    int area_width = surface->w, area_height = surface->h;
    int real_width = 0, real_height = 0;
    if (sdl::RealWindowSize(state.window, &real_width, &real_height)) {
        area_width = std::min(area_width, real_width);
        area_height = std::min(area_height, real_height);
    }
    return FitPicture(area_width, area_height, width, height);
}

// Rows first..last of the picture, converted and magnified into the target
// at the placement, clipped to it.
void DrawRows(SDL_Surface* target, int first, int last) {
    const PictureRect& p = state.place;
    const int width = state.picture_width;
    state.line.resize(size_t(width) * size_t(p.scale));
    const int left = std::max(0, p.x), right = std::min(target->w, p.x + p.width);
    if (right <= left) return;
    uint32_t* line = state.line.data();
    for (int y = first; y <= last; ++y) {
        const int top = p.y + y * p.scale;
        if (top >= target->h || top + p.scale <= 0) continue;
        if (p.scale == 1) {
            ConvertRows(FramePixels(), width, y, y, state.palette, line, width);
        } else {
            // Converted at the end of the line, then spread out from the
            // front, so one buffer serves both steps.
            uint32_t* converted = line + size_t(width) * size_t(p.scale - 1);
            ConvertRows(FramePixels(), width, y, y, state.palette, converted, width);
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = converted[x];
                for (int k = 0; k < p.scale; ++k) line[x * p.scale + k] = pixel;
            }
        }
        for (int k = 0; k < p.scale; ++k) {
            const int row = top + k;
            if (row < 0 || row >= target->h) continue;
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                    size_t(row) * size_t(target->pitch));
            std::memcpy(out + left, line + (left - p.x), size_t(right - left) * 4);
        }
    }
}

// Presents straight through the window's surface: the changed rows are
// converted and magnified by whole numbers into it, and only those rows go
// to the display server (on X11 a shared-memory image). A renderer would
// upload a texture and draw it through OpenGL, which where no GPU exists is
// Mesa's software rasteriser, several milliseconds and threads a frame.
// A picture of another size is placed anew. Motion before the first
// picture (or in another picture size) was not taken; a following pointer
// starts where the host pointer is.
void TakePictureSize(SDL_Surface* surface, int width, int height) {
    state.picture_width = width;
    state.picture_height = height;
    state.place = PlacePicture(surface, width, height);
    if (state.mouse_mode == MouseMode::Absolute && SDL_GetMouseFocus() == state.window) {
        int window_x = 0, window_y = 0, x = 0, y = 0;
        SDL_GetMouseState(&window_x, &window_y);
        if (sdl::WindowToPicture(window_x, window_y, &x, &y)) platform::MouseHostMoveTo(x, y);
    }
}

// What the rows are drawn into: the window's surface when it has 32-bit
// pixels, else a staging surface of its size (a new one makes the present
// whole). Null when no staging surface can be had.
SDL_Surface* DrawTarget(SDL_Surface* surface, bool* whole) {
    if (surface->format->BytesPerPixel == 4) return surface;
    if (state.staging == nullptr || state.staging->w != surface->w ||
        state.staging->h != surface->h) {
        if (state.staging != nullptr) SDL_FreeSurface(state.staging);
        state.staging =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        *whole = true;
    }
    return state.staging;
}

// Puts the drawn rows first..last (or everything) on the screen.
void ShowRows(SDL_Surface* surface, SDL_Surface* target, int first, int last, bool whole) {
    const PictureRect& p = state.place;
    SDL_Rect rows = {0, p.y + first * p.scale, surface->w, (last - first + 1) * p.scale};
    if (!whole && last >= first && target != surface)
        SDL_BlitSurface(target, &rows, surface, &rows);
    if (whole && target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    if (whole) {
        SDL_UpdateWindowSurface(state.window);
    } else if (last >= first) {
        if (rows.y < 0) {
            rows.h += rows.y;
            rows.y = 0;
        }
        rows.h = std::min(rows.h, surface->h - rows.y);
        if (rows.h > 0) SDL_UpdateWindowSurfaceRects(state.window, &rows, 1);
    }
}

}  // namespace

void Present() {
    const FrameDirty dirty = FrameTakeDirty();
    const int width = FrameWidth(), height = FrameHeight();
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    // A present that could not draw has taken the dirty rows: the next one
    // draws everything.
    if (surface == nullptr || width <= 0 || height <= 0) {
        state.redraw_all = true;
        return;
    }
    bool whole = state.redraw_all || dirty.palette || dirty.resized || surface != state.surface ||
                 surface->w != state.surface_width || surface->h != state.surface_height ||
                 width != state.picture_width || height != state.picture_height;
    if (width != state.picture_width || height != state.picture_height) {
        TakePictureSize(surface, width, height);
    }
    SDL_Surface* target = DrawTarget(surface, &whole);
    if (target == nullptr) {
        state.redraw_all = true;
        return;
    }
    if (whole) {
        state.surface = surface;
        state.surface_width = surface->w;
        state.surface_height = surface->h;
        state.place = PlacePicture(surface, width, height);
        BuildSurfacePalette(target->format);
    }
    const int first = whole ? 0 : dirty.first_row;
    const int last = whole ? height - 1 : std::min(dirty.last_row, height - 1);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        state.redraw_all = true;
        return;
    }
    state.redraw_all = false;
    if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (last >= first) {
        DrawRows(target, first, last);
        ++state.counters.uploads;
        state.counters.rows_uploaded += uint64_t(last - first + 1);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    ShowRows(surface, target, first, last, whole);
    ++state.counters.presents;
    state.poll.need_present = false;
    if (!state.frame_log.empty()) LogFrame();
}

}  // namespace host::sdl
