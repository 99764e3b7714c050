#!/bin/bash
# How soon the page shows a motion of the mouse, beside a minimal page
# (bench/page_latency.mjs), in Debian's chromium. Uses the page that
# scripts/test builds in build-web/ (the web test installs playwright-core
# there).
#   bench/page_latency.sh [build-web dir] [runs]   (default build-web, 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$(realpath "${1:-$root/build-web}")"
runs="${2:-3}"
[ -f "$web/index.html" ] && [ -d "$web/node_modules/playwright-core" ] ||
    { echo "no page in $web: run scripts/test (it builds the page and installs playwright-core)" >&2; exit 1; }
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
for run in $(seq "$runs"); do
    echo "run $run:"
    ZUVROL_CHROMIUM="$(command -v chromium)" node "$root/bench/page_latency.mjs" "$web"
done
