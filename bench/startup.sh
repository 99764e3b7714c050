#!/bin/bash
# Whole-process costs, each beside its yardstick:
#   1. the headless start (key Esc) against a minimal C program that starts
#      SDL's video with its dummy driver, and --help;
#   2. the headless start with a cursor file on the command line in a
#      directory of 50,000 files against the same start in a directory that
#      holds only that file;
#   3. headless script events: a painting step (press or release over the
#      grid) against a plain move;
#   4. with Xvfb: the window's start to its first frame (key Esc through the
#      event seam) against a minimal SDL program that opens a window of the
#      same size and shows one frame through the same window surface.
# Uses hyperfine when installed, else a loop of runs timed with date.
#   bench/startup.sh [path/to/zuvrol] [runs]   (default build/zuvrol, 30)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
runs="${2:-30}"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home"
mkdir -p "$HOME"

# Mean wall time of a command in microseconds, run in the current directory.
mean_us() {
    if command -v hyperfine >/dev/null; then
        hyperfine -N -w 3 -r "$runs" --export-json "$work/h.json" -- "$*" >/dev/null 2>&1
        awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); printf "%d\n", $2 * 1e6; exit }' "$work/h.json"
        return
    fi
    "$@" >/dev/null 2>&1 || true
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1 || true; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf 'key Esc\n' >"$work/esc.txt"
printf '\x01\x01\x00\x00\x0f' >"$work/START.KUR"

# The yardsticks in C, when a compiler and SDL's development files are here.
minimal=""
if command -v cc >/dev/null && pkg-config --exists sdl2; then
    cat >"$work/minimal.c" <<'EOF'
#include <SDL.h>
#include <string.h>
int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (argc > 1 && strcmp(argv[1], "window") == 0) {
        SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED,
                                         SDL_WINDOWPOS_UNDEFINED, 1280, 960, 0);
        SDL_Surface* s = w ? SDL_GetWindowSurface(w) : NULL;
        if (s == NULL) return 1;
        SDL_FillRect(s, NULL, 0);
        SDL_UpdateWindowSurface(w);
        SDL_DestroyWindow(w);
    }
    SDL_Quit();
    return 0;
}
EOF
    # shellcheck disable=SC2046
    cc -O2 "$work/minimal.c" $(pkg-config --cflags --libs sdl2) -o "$work/minimal" && minimal="$work/minimal"
fi

echo "1. start-up, headless (mean of $runs runs)"
mkdir -p "$work/one"
cp "$work/START.KUR" "$work/one/"
cd "$work/one"
headless=$(mean_us "$exe" --headless --script "$work/esc.txt")
help=$(mean_us "$exe" --help)
echo "   zuvrol --headless (key Esc)     $headless us"
echo "   zuvrol --help                   $help us"
if [ -n "$minimal" ]; then
    sdl=$(export SDL_VIDEODRIVER=dummy; mean_us "$minimal")
    echo "   minimal SDL program (dummy)     $sdl us   headless / minimal = $(ratio "$headless" "$sdl")"
fi

echo "2. start-up with a cursor file, 50,000 files beside it"
mkdir -p "$work/big"
(cd "$work/big" && awk 'BEGIN { for (i = 0; i < 50000; ++i) {
     k = (i * 2654435761) % 4294967296
     if (i % 3 == 0) printf "Long file name %d.kur\n", k; else printf "f%d.k%d\n", k % 10000000, i % 10 } }' |
    xargs -d '\n' touch)
cp "$work/START.KUR" "$work/big/"
one=$(mean_us "$exe" --headless --script "$work/esc.txt" START.KUR)
cd "$work/big"
big=$(mean_us "$exe" --headless --script "$work/esc.txt" START.KUR)
echo "   one file        $one us"
echo "   50,000 files    $big us   ratio $(ratio "$big" "$one")"

echo "3. headless events (3,000 of each, the start subtracted)"
cd "$work/one"
# A thousand cells of the grid, each visited by three moves, or by a move,
# a press that paints it and the release.
awk 'BEGIN { for (i = 0; i < 1000; ++i) { x = 5 + 10 * (i % 48); y = 5 + 10 * int(i / 48)
     printf "move %d %d\nmove %d %d\nmove %d %d\n", x, y, x + 3, y, x, y + 3 } print "key Esc" }' >"$work/moves.txt"
awk 'BEGIN { for (i = 0; i < 1000; ++i) { x = 5 + 10 * (i % 48); y = 5 + 10 * int(i / 48)
     printf "move %d %d\npress left\nrelease left\n", x, y } print "key Esc" }' >"$work/paint.txt"
base=$(mean_us "$exe" --headless --script "$work/esc.txt" START.KUR)
moves=$(mean_us "$exe" --headless --script "$work/moves.txt" START.KUR)
paint=$(mean_us "$exe" --headless --script "$work/paint.txt" START.KUR)
per_move=$(awk -v a="$moves" -v b="$base" 'BEGIN { printf "%.2f", (a - b) / 3000 }')
per_paint=$(awk -v a="$paint" -v b="$base" 'BEGIN { printf "%.2f", (a - b) / 3000 }')
echo "   move                 $per_move us an event"
echo "   move, press, release $per_paint us an event   ratio $(ratio "$per_paint" "$per_move")"

echo "4. start-up in a window, to the first frame (Xvfb)"
if command -v Xvfb >/dev/null; then
    start_xvfb
    export DISPLAY=":$display"
    window=$(mean_us env ZUVROL_SDL_EVENTS="$work/esc.txt" "$exe" START.KUR)
    echo "   zuvrol (key Esc)                $window us"
    if [ -n "$minimal" ]; then
        # The same window surface path as the editor's (no OpenGL behind it).
        sdl_window=$(export SDL_FRAMEBUFFER_ACCELERATION=0; mean_us "$minimal" window)
        echo "   minimal SDL window, one frame   $sdl_window us   ratio $(ratio "$window" "$sdl_window")"
    fi
else
    echo "   (no Xvfb)"
fi
