#!/bin/bash
# How much an idle editor costs: runs it in its window on a virtual X
# server for a while without input and reports the host's presents and
# texture uploads and the CPU time of the editor and of the X server.
#   bench/idle.sh [path/to/zuvrol] [seconds]   (default build/zuvrol, 10 s)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
seconds="${2:-10}"

start_xvfb

cd "$work"
HOME="$work" XDG_CONFIG_HOME="$work" DISPLAY=":$display" ZUVROL_HOST_STATS=1 \
    "$exe" >"$work/out.log" 2>"$work/err.log" &
zuvrol_pid=$!
sleep 1  # start-up is not idling
if ! kill -0 "$zuvrol_pid" 2>/dev/null; then
    echo "the editor ended at start:" >&2
    cat "$work/err.log" "$work/out.log" >&2
    exit 1
fi
zuvrol_start=$(cpu_seconds "$zuvrol_pid")
xvfb_start=$(cpu_seconds "$xvfb_pid")
sleep "$seconds"
zuvrol_end=$(cpu_seconds "$zuvrol_pid")
xvfb_end=$(cpu_seconds "$xvfb_pid")
kill -TERM "$zuvrol_pid"
wait "$zuvrol_pid" || true
zuvrol_pid=

usage() {
    awk -v a="$1" -v b="$2" -v t="$seconds" \
        'BEGIN { printf "CPU %.3f s (%.2f %%)", b - a, 100 * (b - a) / t }'
}
echo "idle for $seconds s:"
echo "  editor   $(usage "$zuvrol_start" "$zuvrol_end")"
echo "  X server $(usage "$xvfb_start" "$xvfb_end")"
echo "  whole run: $(grep 'zuvrol host:' "$work/err.log" || echo 'no host statistics (did it start?)')"
