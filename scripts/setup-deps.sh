#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Nothing is installed when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libasound2-dev alsa-utils
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libx11-dev libxext-dev libxfixes-dev xvfb twm
  libswscale-dev libavutil-dev
  sox libpng-dev
  libpixman-1-dev
  libudev-dev
  libjpeg62-turbo-dev libgif-dev
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
