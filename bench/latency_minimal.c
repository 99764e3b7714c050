/* The yardstick of bench/latency.sh: a minimal SDL program that shows each
 * motion at once. A window of the editor's size, drawn through its window
 * surface as the editor's host draws; at every motion it clears the old
 * square, draws a 32 x 32 one under the pointer and sends the rows of both,
 * as the host sends the rows the pointer changed.
 *   latency_minimal    (window title "minimal"; closing it ends it)
 * Build: cc -O2 latency_minimal.c -o latency_minimal $(pkg-config --cflags --libs sdl2)
 */
#include <SDL.h>

enum { kWidth = 1280, kHeight = 960, kSize = 32 };

static void Square(SDL_Surface* s, int x, int y, Uint32 colour) {
    SDL_Rect r = {x, y, kSize, kSize};
    SDL_FillRect(s, &r, colour);
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     kWidth, kHeight, 0);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : NULL;
    if (s == NULL) return 1;
    SDL_FillRect(s, NULL, 0);
    SDL_UpdateWindowSurface(w);
    const Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    int x = -1, y = -1;
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            s = SDL_GetWindowSurface(w);
            if (s == NULL) return 1;
            SDL_FillRect(s, NULL, 0);
            SDL_UpdateWindowSurface(w);
            x = y = -1;
            continue;
        }
        if (e.type != SDL_MOUSEMOTION) continue;
        int top = e.motion.y, bottom = e.motion.y + kSize;
        if (x >= 0) {
            Square(s, x, y, 0);
            if (y < top) top = y;
            if (y + kSize > bottom) bottom = y + kSize;
        }
        x = e.motion.x;
        y = e.motion.y;
        Square(s, x, y, white);
        if (top < 0) top = 0;
        if (bottom > s->h) bottom = s->h;
        SDL_Rect rows = {0, top, s->w, bottom - top};
        if (rows.h > 0) SDL_UpdateWindowSurfaceRects(w, &rows, 1);
    }
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
