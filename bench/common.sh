# Shared by the whole-process benchmark scripts: the executable to measure,
# a scratch directory removed at exit (with the processes started in it),
# an output directory in memory, the best of five timed rounds, the CPU
# time of a process, and a virtual X server.
#   source "$(dirname "$0")/common.sh"; bench_setup "${1:-}"

# Sets exe (the given path or build/zuvrol, made absolute) and work (a new
# scratch directory), and removes work and stops zuvrol_pid and xvfb_pid
# when the script ends.
bench_setup() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    exe="${1:-$root/build/zuvrol}"
    exe="$(realpath "$exe" 2>/dev/null || echo "$exe")"
    [ -x "$exe" ] || { echo "no executable $exe (build it with scripts/run --help)" >&2; exit 1; }
    work="$(mktemp -d)"
    trap bench_cleanup EXIT
}

# Sets runs to COUNT, or DEFAULT when COUNT is empty; anything but a whole
# number from 1 up is a usage error.
#   bench_runs "${2:-}" DEFAULT
bench_runs() {
    runs="${1:-$2}"
    [[ "$runs" =~ ^[1-9][0-9]*$ ]] ||
        { echo "usage: bench/$(basename "$0") [zuvrol] [runs]" >&2; exit 2; }
}

bench_cleanup() {
    [ -n "${zuvrol_pid:-}" ] && kill "$zuvrol_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
    [ -n "${memory:-}" ] && rm -rf "$memory" || true
}

# Sets memory to a new directory on a memory file system when there is one
# (else on the disk), removed at exit: output written there keeps the
# replacement's fsync calls, which only the disk decides, out of a ratio.
bench_memory() {
    memory="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
}

# Milliseconds per run of the command, run $runs times in a row, the best
# of five rounds.
best_ms() {
    local best="" round start end ns i
    for round in 1 2 3 4 5; do
        start=$(date +%s%N)
        for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
        end=$(date +%s%N)
        ns=$(((end - start) / runs))
        if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e6 }'
}

# CPU seconds (user + system) of a process so far, every thread included.
cpu_seconds() {
    local fields
    read -r -a fields < <(sed 's/^.*) //' "/proc/$1/stat")
    # After the command name: field 12 is utime, 13 stime (0-based 11, 12).
    awk -v u="${fields[11]}" -v s="${fields[12]}" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.3f", (u + s) / hz }'
}

# Starts Xvfb on the first free display; sets display and xvfb_pid.
start_xvfb() {
    display=99
    while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
}
