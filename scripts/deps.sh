# shellcheck shell=bash disable=SC2034  # the variables are read by the scripts that source this
# Shared by play.sh and test.sh (sourced, not run): the Debian 12 packages the game needs and
# how its build trees are configured.

# DejaVu draws the Latin, Cyrillic and Vietnamese texts; the Noto faces add Devanagari (Hindi)
# and the Chinese and Japanese characters the menus' translations use.
# libdbus carries reminders to the desktop's notification service.
# Both scripts configure the same build/release tree, which builds the tests and benchmarks too,
# so even play.sh needs GoogleTest and Google Benchmark to configure it.
TORVAN_BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libepoxy-dev libgl-dev libimgui-dev libbullet-dev nlohmann-json3-dev libstb-dev
    libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libdbus-1-dev
    libgl1-mesa-dri fonts-dejavu-core
    fonts-noto-core fonts-noto-cjk
)
# Rendering tests run under Xvfb with Mesa's software renderer; test.sh also builds the game
# with clang, so that it keeps building with more than one compiler. xdotool plays a real
# window by hand and xwd (x11-apps) photographs it. dbus-daemon runs a private bus for the
# test that sends a reminder to a notification server.
TORVAN_TEST_PACKAGES=("${TORVAN_BUILD_PACKAGES[@]}" xvfb xauth clang xdotool x11-apps dbus-daemon)

TORVAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TORVAN_JOBS="${TORVAN_JOBS:-$(nproc)}"

# Prints the packages among "$@" that are not installed, one a line.
torvan_missing_packages() {
    local pkg status
    for pkg in "$@"; do
        status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
        [[ "$status" == "install ok installed" ]] || echo "$pkg"
    done
}

# True when apt knows no installable version of some package in "$@" (a fresh image ships with
# empty package lists).
torvan_apt_lists_lack() {
    local pkg candidate
    for pkg in "$@"; do
        candidate="$(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ { print $2 }')"
        [[ -n "$candidate" && "$candidate" != "(none)" ]] || return 0
    done
    return 1
}

# Makes sure every package in "$@" is installed: as root it installs the missing ones, otherwise it
# prints the command that would and fails.
torvan_require_packages() {
    local missing
    mapfile -t missing < <(torvan_missing_packages "$@")
    ((${#missing[@]} == 0)) && return 0

    if ((EUID != 0)); then
        echo "Missing Debian packages. Install them with:" >&2
        echo "sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        return 1
    fi

    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local updated=0
    if torvan_apt_lists_lack "${missing[@]}"; then
        apt-get update || return 1
        updated=1
    fi
    if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
        # Stale lists point at files the mirror no longer has; refresh them once and retry.
        ((updated == 0)) || return 1
        apt-get update || return 1
        apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# True when every -DNAME=VALUE among the arguments after cache file $1 is already set so there.
torvan_cache_has() {
    local cache="$1" arg name value line
    shift
    for arg in "$@"; do
        [[ "$arg" == -D*=* ]] || continue
        name="${arg#-D}"
        value="${name#*=}"
        name="${name%%=*}"
        name="${name%%:*}"
        line="$(grep -m1 "^${name}:" "$cache")" || return 1
        [[ "${line#*=}" == "$value" ]] || return 1
    done
}

# Configures build dir $1 with the CMake options that follow, unless it is already configured
# with them: an existing tree regenerates itself when a CMakeLists.txt changes, and reusing it
# keeps a second run from rebuilding anything. A tree made before an option was added here gets
# it set (the compiler of a tree can't change; remove the tree for that).
torvan_configure() {
    local dir="$1"
    shift
    if [[ -f "$dir/CMakeCache.txt" && -f "$dir/build.ninja" ]] && torvan_cache_has "$dir/CMakeCache.txt" "$@"; then
        return 0
    fi
    cmake -S "$TORVAN_ROOT" -B "$dir" -G Ninja "$@"
}
