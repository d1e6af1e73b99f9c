#!/usr/bin/env bash
# Installs every Debian package Vardek needs to build, test and run. Safe to run again: when everything
# is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake pkg-config clang libclang-rt-14-dev lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev time
  # the start-up benchmark watches the game's window from outside (X Damage)
  libxdamage-dev
  # the end-to-end test: screenshots of the game window (xwd) and their conversion to PNG
  x11-apps netpbm
  # the install test: the desktop entry's checker, the Debian package's library dependencies, man pages
  desktop-file-utils dpkg-dev groff-base
  # window, input, audio, GL
  libsdl2-dev libx11-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 xvfb xauth xdotool
  # shaders
  glslang-dev spirv-cross libspirv-cross-c-shared-dev
  # pictures, archives
  libturbojpeg0-dev libpng-dev zlib1g-dev
  # text
  libfreetype-dev libfontconfig-dev fonts-mplus fonts-ipafont-gothic
  # sound and video
  libmpg123-dev libmp3lame-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # networked matches
  libenet-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
