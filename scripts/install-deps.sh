#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail
packages=(
  g++-12 cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
  libsdl2-ttf-dev fonts-dejavu-core libstb-dev libsdl2-mixer-dev
  libbullet-dev libsqlite3-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  nlohmann-json3-dev libglm-dev libgtest-dev googletest libbenchmark-dev libcli11-dev
  clang-14 libclang-rt-14-dev python3
  sox
  desktop-file-utils appstream dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
