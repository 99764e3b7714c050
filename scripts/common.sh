# Shared by the scripts in scripts/ and by .ci/run: the Debian packages the
# build needs and the ones the tests add, and the configured build tree in
# build/.
ZUVROL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZUVROL_BUILD="$ZUVROL_ROOT/build"
# Building and running the editor.
ZUVROL_RUN_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev
                     libxcursor-dev console-setup-linux)
# What the test suite and the benchmarks add: the frameworks, the virtual X
# server of bench/idle.sh, xdotool of bench/motion.sh, the X extensions
# and the window manager of bench/latency.sh, xcursorgen (x11-apps) of
# bench/theme.sh, the checkers of the installed files (their tests are
# skipped where a checker is missing), and the installed cursor themes the
# import and theme tests read as real inputs.
ZUVROL_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xauth
                      libxtst-dev libxdamage-dev libxfixes-dev matchbox-window-manager xdotool
                      desktop-file-utils appstream man-db shared-mime-info icoutils
                      clang-format x11-apps
                      adwaita-icon-theme dmz-cursor-theme breeze-cursor-theme oxygencursors
                      xcursor-themes)
# What scripts/fuzz adds: Debian's clang with libFuzzer and the sanitizer
# runtimes, and the symbolizer that names the lines in a report.
ZUVROL_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
# Building the web page (scripts/web; emscripten brings node), and what its
# test in a headless browser adds (the test is skipped where they are
# missing). npm comes with some builds of nodejs, so its package is asked
# for only when the command is missing.
ZUVROL_WEB_PACKAGES=(emscripten)
ZUVROL_WEB_TEST_PACKAGES=(chromium)
command -v npm >/dev/null 2>&1 || ZUVROL_WEB_TEST_PACKAGES+=(npm)

# Installs the given packages that are missing when run as root; otherwise
# prints the line that would install them and fails.
zuvrol_check_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing the missing packages: ${missing[*]}"
        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    else
        echo "These packages are missing; install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# Configures build/ the first time and re-runs CMake on every later call, so
# that source files added to a folder since the last build are found (the
# folders are globbed without a re-check at build time).
zuvrol_configure() {
    if [ ! -f "$ZUVROL_BUILD/CMakeCache.txt" ]; then
        cmake -S "$ZUVROL_ROOT" -B "$ZUVROL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
    else
        cmake "$ZUVROL_BUILD" >/dev/null
    fi
}
