#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run. Quiet when
# everything is present; runs apt-get update only when something must be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
  libturbojpeg0-dev libvips-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  breeze-icon-theme libqt6svg6
  fonts-liberation xvfb x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
