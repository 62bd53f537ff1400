#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test. Extra arguments go to ctest, e.g. ./test.sh -R Cp1251
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/test
launcher=$(command -v ccache || true)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-O1 -g" >/dev/null
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Tests never touch the user's settings or data folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export VATICINATORIX_HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p -m 700 "$scratch/runtime"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
