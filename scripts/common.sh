# Shared by scripts/run and scripts/test: the Debian packages the build and
# the tests need, and the configured build tree in build/.
ZUVROL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZUVROL_BUILD="$ZUVROL_ROOT/build"
ZUVROL_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev
                 libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth console-setup-linux)

zuvrol_check_packages() {
    local missing=()
    for package in "${ZUVROL_PACKAGES[@]}"; do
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

zuvrol_configure() {
    if [ ! -f "$ZUVROL_BUILD/CMakeCache.txt" ]; then
        cmake -S "$ZUVROL_ROOT" -B "$ZUVROL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
    else
        cmake "$ZUVROL_BUILD" >/dev/null
    fi
}
