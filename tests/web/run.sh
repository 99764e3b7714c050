#!/bin/bash
# The editor in a web page, driven in Debian's chromium: builds build-web/
# (as scripts/web does, from the native build's data files), installs the
# pinned playwright-core into it, and runs tests/web/page_test.mjs against a
# local server. Exits 77 (skipped) when emscripten, chromium, node or npm is
# missing. Usage: run.sh NATIVE_BUILD_DIR ZUVROL_EXECUTABLE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$1"
zuvrol="$2"
for tool in em++ emcmake chromium node npm icotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (scripts/common.sh lists the web packages)"
        exit 77
    fi
done
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
web="$root/build-web"
emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZUVROL_NATIVE_BUILD="$native" >/dev/null 2>&1
cmake --build "$web" >/dev/null
playwright_version=1.56.1
installed="$web/node_modules/playwright-core/package.json"
if ! grep -q "\"version\": \"$playwright_version\"" "$installed" 2>/dev/null; then
    # Without the registry (no network, or a user without its certificates)
    # the page cannot be driven: that is a skip, as for a missing tool.
    if ! npm install --no-audit --no-fund --silent --prefix "$web" \
        "playwright-core@$playwright_version"; then
        echo "skipped: playwright-core $playwright_version cannot be installed from npm"
        exit 77
    fi
fi
ZUVROL_CHROMIUM="$(command -v chromium)" exec node "$root/tests/web/page_test.mjs" "$web" "$zuvrol" "$native/data"
