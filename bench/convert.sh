#!/bin/bash
# What one conversion costs as a whole process: zuvrol --convert of a
# 48 x 48 .KUR to PNG, against a C program that only links libpng and
# libXcursor and exits (the least any converter linking them pays to
# start). Each is run RUNS times in a row, five rounds, and the best round
# counts. The output goes to a memory file system when there is one, so the
# replacement's fsync calls (which only the disk decides) stay out of the
# ratio; the same conversion onto the disk is reported beside it.
#   bench/convert.sh [path/to/zuvrol] [runs]   (default build/zuvrol, 200)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
bench_runs "${2:-}" 200
bench_memory

printf 'int main(void) { return 0; }\n' >"$work/minimal.c"
# --no-as-needed keeps both libraries although nothing of them is called.
cc -O2 "$work/minimal.c" -o "$work/minimal" -Wl,--no-as-needed $(pkg-config --libs libpng xcursor)

# A 48 x 48 cursor of several colours.
{
    printf '\x30\x30\x05\x05'
    for ((row = 0; row < 48; ++row)); do
        for ((column = 0; column < 48; column += 8)); do
            printf '\x0f\x01\x02\x04\x0e\x0c\x00\x09'
        done
    done
} >"$work/in.kur"


"$exe" --convert "$work/in.kur" "$memory/out.png" || { echo "the conversion failed" >&2; exit 1; }
minimal=$(best_ms "$work/minimal")
convert=$(best_ms "$exe" --convert "$work/in.kur" "$memory/out.png")
disk=$(best_ms "$exe" --convert "$work/in.kur" "$work/out.png")
echo "minimal program (libpng + libXcursor): $minimal ms"
echo "zuvrol --convert KUR -> PNG:           $convert ms ($(awk -v a="$convert" -v b="$minimal" 'BEGIN { printf "%.2f", a / b }') x the minimal program)"
echo "the same onto the disk, with fsync:     $disk ms"
