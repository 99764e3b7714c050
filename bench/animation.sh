#!/bin/bash
# What an animated pointer costs: the editor in its window on a virtual X
# server, first idle, then trying an animated cursor (`t` on an .ANI made
# from an installed theme's animated Xcursor) for the same time, with the
# CPU time of the editor and of the X server and the host's counters of
# each part. The pointer changes at each frame's delay; between changes
# the host should sleep, so the animation should cost about one present
# per frame and little else.
#   bench/animation.sh [path/to/zuvrol] [seconds] [xcursor file]
#   (default build/zuvrol, 10 s, the first installed theme's watch)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
seconds="${2:-10}"
source_cursor="${3:-$(ls /usr/share/icons/*/cursors/watch 2>/dev/null | head -n 1)}"
command -v xdotool >/dev/null || { echo "xdotool is needed to press t" >&2; exit 1; }
[ -f "$source_cursor" ] || { echo "no animated Xcursor to try (give one)" >&2; exit 1; }

start_xvfb
cd "$work"
"$exe" --convert "$source_cursor" BUSY.ANI >/dev/null
frames_line="$(od -A n -t u4 -j 24 -N 8 BUSY.ANI | awk '{print $1 " frames"}')"

measure() {
    local a_zuvrol a_xvfb
    a_zuvrol=$(cpu_seconds "$zuvrol_pid")
    a_xvfb=$(cpu_seconds "$xvfb_pid")
    sleep "$seconds"
    awk -v a="$a_zuvrol" -v b="$(cpu_seconds "$zuvrol_pid")" -v c="$a_xvfb" \
        -v d="$(cpu_seconds "$xvfb_pid")" -v t="$seconds" \
        'BEGIN { printf "editor CPU %.3f s (%.2f %%), X server %.3f s (%.2f %%)\n",
                 b - a, 100 * (b - a) / t, d - c, 100 * (d - c) / t }'
}

HOME="$work" XDG_CONFIG_HOME="$work" DISPLAY=":$display" ZUVROL_HOST_STATS=1 \
    "$exe" -- BUSY.ANI >"$work/out.log" 2>"$work/err.log" &
zuvrol_pid=$!
sleep 1  # start-up is not idling
kill -0 "$zuvrol_pid" 2>/dev/null || { cat "$work/err.log" >&2; exit 1; }
window="$(DISPLAY=":$display" xdotool search --sync --name '^Zuvrol' | head -n 1)"
echo "idle for $seconds s:        $(measure)"
DISPLAY=":$display" xdotool key --window "$window" t
sleep 0.5
echo "animating for $seconds s:   $(measure)   ($source_cursor, $frames_line)"
kill -TERM "$zuvrol_pid"
wait "$zuvrol_pid" || true
zuvrol_pid=
echo "whole run: $(grep 'zuvrol host:' "$work/err.log" || echo 'no host statistics')"
