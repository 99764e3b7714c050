#!/bin/bash
# What opening the file dialog costs in a big directory, whole process,
# beside a C loop of readdir + fstatat over the same directory: for 1,000,
# 10,000, 50,000 and 200,000 files (names as a user's: a third long, the
# rest 8.3 in no order, and the open cursor file A.KUR), the headless editor
# starts on A.KUR and opens the dialog (Enter) and closes it (Esc) once or
# twice, against the same start without the dialog. The directory is new
# to the process, so the first opening reads it as the first time does
# (the system's own caches cannot be dropped here; the files were made by
# another process); the second reads it again from the program's cache.
# Reports per size: the C loop, the first and the second opening (the
# start subtracted) and their ratios to the loop, and the peak memory the
# opening adds per file: medians of the runs (rounds of the loop and the
# three starts), and the range of the ratios each round gives against its
# own loop.
#   bench/filelist.sh [path/to/zuvrol] [runs] [sizes...]
# (default build/zuvrol, 5 runs, 1000 10000 50000 200000)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
runs="${2:-5}"
shift 2 2>/dev/null || shift $#
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 50000 200000)
export HOME="$work/home" XDG_CONFIG_HOME="$work/home"
mkdir -p "$HOME"

cat >"$work/loop.c" <<'EOF'
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
/* readdir + fstatat of every entry, timed inside; prints microseconds. */
int main(int argc, char** argv) {
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    DIR* d = opendir(argc > 1 ? argv[1] : ".");
    if (!d) return 1;
    long n = 0;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++n;
    }
    closedir(d);
    clock_gettime(CLOCK_MONOTONIC, &b);
    printf("%ld\n", (b.tv_sec - a.tv_sec) * 1000000L + (b.tv_nsec - a.tv_nsec) / 1000);
    return n > 0 ? 0 : 1;
}
EOF
cc -O2 "$work/loop.c" -o "$work/loop"
printf 'key Esc\n' >"$work/none.txt"
printf 'key Enter\nkey Esc\nkey Esc\n' >"$work/once.txt"
printf 'key Enter\nkey Esc\nkey Enter\nkey Esc\nkey Esc\n' >"$work/twice.txt"
printf '\x01\x01\x00\x00\x0f' >"$work/A.KUR"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Wall microseconds and peak resident KB of one headless run.
run() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "$exe" --headless --script "$1" A.KUR >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(cat "$work/rss")"
}

printf '%8s %10s %10s %6s %12s %10s %6s %12s %7s\n' files "C loop us" "first us" ratio "(range)" \
    "again us" ratio "(range)" "B/file"
for n in "${sizes[@]}"; do
    dir="$work/d$n"
    mkdir -p "$dir"
    (cd "$dir" && awk -v n="$n" 'BEGIN { for (i = 0; i < n; ++i) {
         k = (i * 2654435761) % 4294967296
         if (i % 3 == 0) printf "Long file name %d.kur\n", k; else printf "f%d.k%d\n", k % 10000000, i % 10 } }' |
        xargs -d '\n' touch)
    cp "$work/A.KUR" "$dir/"
    sleep 2  # a directory changed within 2 s is read again at every search
    cd "$dir"
    # One round is the loop and the three starts one after another, so that
    # a round's ratios are measured under the same load.
    # A start's own jitter is as big as the opening of a small directory:
    # those get more rounds, up to ten times as many.
    rounds=$((runs * (n < 10000 ? (10000 + n - 1) / n : 1)))
    [ "$rounds" -le $((runs * 10)) ] || rounds=$((runs * 10))
    : >"$work/rounds"
    for _ in $(seq "$rounds"); do
        round="$("$work/loop" .)"
        for script in none once twice; do round="$round $(run "$work/$script.txt")"; done
        echo "$round" >>"$work/rounds"
    done
    # Per round: loop, then microseconds and KB of none, once, twice.
    loop=$(awk '{ print $1 }' "$work/rounds" | median)
    none=$(awk '{ print $2 }' "$work/rounds" | median)
    once=$(awk '{ print $4 }' "$work/rounds" | median)
    twice=$(awk '{ print $6 }' "$work/rounds" | median)
    rss_none=$(awk '{ print $3 }' "$work/rounds" | median)
    rss_once=$(awk '{ print $5 }' "$work/rounds" | median)
    awk -v n="$n" -v l="$loop" -v f="$((once - none))" -v a="$((twice - once))" \
        -v r0="$rss_none" -v r1="$rss_once" '
        { first = ($4 - $2) / $1; again = ($6 - $4) / $1
          if (NR == 1 || first < f0) f0 = first; if (NR == 1 || first > f1) f1 = first
          if (NR == 1 || again < a0) a0 = again; if (NR == 1 || again > a1) a1 = again }
        END { printf "%8d %10d %10d %6.2f %5.2f..%-5.2f %10d %6.2f %5.2f..%-5.2f %7.0f\n",
                     n, l, f, f / l, f0, f1, a, a / l, a0, a1, (r1 - r0) * 1024 / n }' "$work/rounds"
    cd "$work"
    rm -rf "$dir"
done
