#!/bin/bash
# What pointer motion costs in the window: runs the editor in its window on
# a virtual X server, moves the host pointer over it 60 times a second for
# a while (xdotool, one process for the whole run) and reports how many
# frames the host presented for how many motions, and the CPU time of the
# editor (every thread of it) and of the X server; then holds the left
# button still over the grid for as long and reports the editor's CPU time.
#   bench/motion.sh [path/to/zuvrol] [seconds] [motions per second]
# (default build/zuvrol, 10 s, 60). Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
seconds="${2:-10}"
rate="${3:-60}"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install xvfb xdotool)" >&2; exit 1; }
done

start_xvfb
export DISPLAY=":$display"

cd "$work"
HOME="$work" XDG_CONFIG_HOME="$work" ZUVROL_HOST_STATS=1 \
    "$exe" --mouse absolute >"$work/out.log" 2>"$work/err.log" &
zuvrol_pid=$!
sleep 1
kill -0 "$zuvrol_pid" 2>/dev/null || { cat "$work/err.log" >&2; exit 1; }

# The window sits at the top left of the screen without a window manager;
# the pointer goes round a circle over the grid, one step per motion.
motions=$((seconds * rate))
period=$(awk -v r="$rate" 'BEGIN { printf "%.4f", 1 / r }')
read -r -a commands < <(awk -v n="$motions" -v p="$period" 'BEGIN {
    for (i = 1; i <= n; ++i)
        printf "mousemove %d %d sleep %s ", 480 + 300 * cos(i / 20), 480 + 300 * sin(i / 20), p
    print ""
}')
xdotool mousemove 480 480
sleep 0.5
zuvrol_start=$(cpu_seconds "$zuvrol_pid")
xvfb_start=$(cpu_seconds "$xvfb_pid")
start_ns=$(date +%s%N)
xdotool "${commands[@]}"
end_ns=$(date +%s%N)
zuvrol_end=$(cpu_seconds "$zuvrol_pid")
xvfb_end=$(cpu_seconds "$xvfb_pid")

# Then the left button held still over the grid for as long: the editor
# repaints the cell under it at every pass, which must cost what idling does.
xdotool mousemove 300 300 mousedown 1
sleep 0.5
hold_start=$(cpu_seconds "$zuvrol_pid")
hold_start_ns=$(date +%s%N)
sleep "$seconds"
hold_end=$(cpu_seconds "$zuvrol_pid")
hold_end_ns=$(date +%s%N)
xdotool mouseup 1
kill -TERM "$zuvrol_pid"
wait "$zuvrol_pid" || true
zuvrol_pid=

elapsed=$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
usage() {
    awk -v a="$1" -v b="$2" -v t="$elapsed" \
        'BEGIN { printf "CPU %.3f s (%.1f %% of one core)", b - a, 100 * (b - a) / t }'
}
echo "$motions motions in $elapsed s:"
echo "  editor   $(usage "$zuvrol_start" "$zuvrol_end")"
echo "  X server $(usage "$xvfb_start" "$xvfb_end")"
hold_elapsed=$(awk -v a="$hold_start_ns" -v b="$hold_end_ns" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
echo "button held still for $hold_elapsed s:"
echo "  editor   $(elapsed="$hold_elapsed" usage "$hold_start" "$hold_end")"
echo "  whole run: $(grep 'zuvrol host:' "$work/err.log" || echo 'no host statistics')"
