#!/usr/bin/env bash
# Builds the release configuration, seeds the data folder and starts Vaticinatorix.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/release
launcher=$(command -v ccache || true)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# The program seeds an empty data folder itself.

exec "$build/readings/Vaticinatorix" "$@"
