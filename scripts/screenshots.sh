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
# Only the programs (and the demo content they start on).
targets=$(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z]*\): .*/\1/p')
wanted=()
for program in Vaticinatorix VXEditor VXDeckCreator; do
  grep -qx "$program" <<<"$targets" && wanted+=("$program")
done
[ ${#wanted[@]} -gt 0 ] || { echo "No program to build in $build" >&2; exit 1; }
cmake --build "$build" -j 2 --target "${wanted[@]}" vx_content_data

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A large screen, so that windows keep the sizes the pictures are made at.
printf '{"screens":[{"name":"shots","x":0,"y":0,"width":1920,"height":1200,"dpi":96,"dpr":1}]}' \
  >"$scratch/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen.json"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export VATICINATORIX_HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p -m 700 "$scratch/runtime"
mkdir -p docs/screenshots

for program in "${wanted[@]}"; do
  binary=$(find "$build" -type f -name "$program" -perm -u+x | head -n 1)
  echo "$program: $binary"
  "$binary" --screenshot docs/screenshots
done
# The reading table on a 2× screen, drawn at the device's resolution.
if [[ " ${wanted[*]} " == *" Vaticinatorix "* ]]; then
  binary=$(find "$build" -type f -name Vaticinatorix -perm -u+x | head -n 1)
  rm -rf "$scratch/home" "$scratch/config"
  QT_SCALE_FACTOR=2 "$binary" --screenshot docs/screenshots/2x
fi
ls -l docs/screenshots
