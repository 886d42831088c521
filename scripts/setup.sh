#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the game need.
set -euo pipefail
PACKAGES=(build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libpng-dev libbullet-dev libsdl2-dev libepoxy-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 xvfb xauth
  rapidjson-dev nlohmann-json3-dev clang libclang-rt-14-dev
  libfreetype-dev fonts-dejavu-core libimgui-dev libstb-dev libvorbis-dev
  librecast-dev zlib1g-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
