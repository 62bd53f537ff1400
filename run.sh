#!/usr/bin/env bash
# Builds the release configuration, seeds the data folder and starts Vaticinatorix.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/release
launcher=$(command -v ccache || true)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -x "$build/tools/vtx/vtx" ] && "$build/tools/vtx/vtx" help 2>/dev/null | grep -q 'vtx seed'; then
  "$build/tools/vtx/vtx" seed
fi

if [ -x "$build/readings/Vaticinatorix" ]; then
  exec "$build/readings/Vaticinatorix" "$@"
fi
# The readings program has no main window yet: show what vtx knows of the data folder.
echo "Vaticinatorix has no main window yet; the data folder as vtx sees it:"
"$build/tools/vtx/vtx" home
