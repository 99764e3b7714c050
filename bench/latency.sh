#!/bin/bash
# How soon the window shows a motion of the pointer, beside a minimal SDL
# program that shows each motion at once (bench/latency_minimal.c): the
# XTEST client bench/latency_probe.c moves the pointer at exact times and
# watches the window's damage, under Xvfb, without a window manager and,
# where matchbox-window-manager is installed, with it. Patterns: two
# motions 150 ms apart then 300 ms still, 40 times (after pauses); and
# streams of 60 and 120 motions a second. Each line gives the share of
# motions presented within one frame period (16.7 ms), the share with a
# present of their own (a host that paces at 60 Hz shows two motions of a
# 120/s stream in one frame), and the latency's median, 95th percentile
# and worst.
#   bench/latency.sh [path/to/zuvrol] [runs]   (default build/zuvrol, 3)
# Needs Xvfb, a C compiler and libxtst-dev, libxdamage-dev, libsdl2-dev.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
runs="${2:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }

cc -O2 "$here/latency_probe.c" -o "$work/latency_probe" -lXtst -lXdamage -lXfixes -lX11
# shellcheck disable=SC2046
cc -O2 "$here/latency_minimal.c" -o "$work/latency_minimal" $(pkg-config --cflags --libs sdl2)

start_xvfb
export DISPLAY=":$display"
export HOME="$work" XDG_CONFIG_HOME="$work"
cd "$work"

wm_pid=
program_pid=
stop() {
    [ -n "$program_pid" ] && { kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; }
    program_pid=
}
trap 'stop; [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; bench_cleanup' EXIT

# One program's lines: PROGRAM is "editor" or "minimal".
measure() {
    local program="$1" title
    for run in $(seq "$runs"); do
        if [ "$program" = editor ]; then
            "$exe" --mouse absolute >"$work/out.log" 2>"$work/err.log" &
            title=Zuvrol
        else
            "$work/latency_minimal" >"$work/out.log" 2>&1 &
            title=minimal
        fi
        program_pid=$!
        sleep 1.5
        for pattern in pauses stream:60:600 stream:120:1200; do
            printf '  %-8s %-16s run %d: ' "$program" "$pattern" "$run"
            "$work/latency_probe" "$title" "$pattern" || echo "failed"
        done
        stop
    done
}

echo "without a window manager:"
measure editor
measure minimal
if command -v matchbox-window-manager >/dev/null; then
    matchbox-window-manager >"$work/wm.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
    echo "with matchbox-window-manager:"
    measure editor
    measure minimal
fi
