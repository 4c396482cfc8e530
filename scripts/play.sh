#!/usr/bin/env bash
# Builds the game and plays it; arguments go to the game (see `torvan --help`).
set -euo pipefail
# shellcheck source=deps.sh source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

torvan_require_packages "${TORVAN_BUILD_PACKAGES[@]}" || exit 1

# No cd: relative paths among the arguments (--data-dir) stay relative to the caller's directory.
build="$TORVAN_ROOT/build/release"
torvan_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target torvan -j "$TORVAN_JOBS"

exec "$build/app/torvan" "$@"
