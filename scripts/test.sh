#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
# shellcheck source=deps.sh source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

if (($# > 0)); then
    echo "usage: $0   (takes no arguments)" >&2
    exit 2
fi

torvan_require_packages "${TORVAN_TEST_PACKAGES[@]}" || exit 1
cd "$TORVAN_ROOT"

stage="setting up"
report_failure() {
    local rc=$?
    ((rc == 0)) || echo "test.sh: FAILED while ${stage} (exit ${rc})" >&2
}
trap report_failure EXIT

# Warnings are errors here, where the compilers are the ones this repository is kept clean for;
# a player's build (play.sh) only shows them.
stage="building build/release"
torvan_configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVAN_WERROR=ON
cmake --build build/release -j "$TORVAN_JOBS"
stage="testing build/release"
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$TORVAN_JOBS"

# The game alone, unoptimised, with clang: a second compiler catches what the first lets through,
# and the program is enough to show it (the tests add time, not coverage of the compiler).
stage="building the game with clang (build/clang)"
torvan_configure build/clang "-DCMAKE_CXX_COMPILER=$(command -v clang++)" -DCMAKE_BUILD_TYPE=Debug -DTORVAN_WERROR=ON \
    -DTORVAN_TESTS=OFF -DTORVAN_BENCH=OFF
cmake --build build/clang --target torvan -j "$TORVAN_JOBS"

# -O1 keeps the sanitized tests quick without losing usable stack traces; benchmarks mean nothing
# here. Optimising with the sanitizers on makes g++ report -Wmaybe-uninitialized inside libstdc++
# (std::function in <regex>) that is not there; build/release keeps that warning an error.
stage="building build/asan"
torvan_configure build/asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g -Wno-maybe-uninitialized" \
    -DTORVAN_SANITIZE=ON -DTORVAN_BENCH=OFF -DTORVAN_WERROR=ON
cmake --build build/asan -j "$TORVAN_JOBS"
stage="testing build/asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$TORVAN_JOBS"

echo "test.sh: all tests passed (build/release and build/asan; the game builds with clang)"
