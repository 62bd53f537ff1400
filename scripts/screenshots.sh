#!/usr/bin/env bash
# Makes the screenshots of the README again: each program that is built starts offscreen on
# a fresh data folder seeded with the demo content, saves its windows into docs/screenshots
# and exits. Usage: scripts/screenshots.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
if [ ! -d "$build" ]; then
  launcher=$(command -v ccache || true)
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
    -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export VATICINATORIX_HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p -m 700 "$scratch/runtime"
mkdir -p docs/screenshots

found=0
for program in Vaticinatorix VXEditor VXDeckCreator; do
  binary=$(find "$build" -type f -name "$program" -perm -u+x | head -n 1)
  [ -n "$binary" ] || continue
  found=1
  echo "$program: $binary"
  "$binary" --screenshot docs/screenshots
done
[ "$found" -eq 1 ] || { echo "No program built in $build" >&2; exit 1; }
ls -l docs/screenshots
