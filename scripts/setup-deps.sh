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
  libavformat-dev libavcodec-dev libswresample-dev ffmpeg
  sox libpng-dev
  libpixman-1-dev
  libudev-dev
  libjpeg62-turbo-dev libgif-dev
  locales
  libsoxr-dev libmp3lame-dev lame libvorbis-dev libogg-dev
  libxml2-dev libavformat-dev libavcodec-dev ffmpeg
  gstreamer1.0-tools gstreamer1.0-alsa gstreamer1.0-plugins-base gstreamer1.0-plugins-good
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

# sudo drops the environment: pass the frontend through env.
AS_ROOT=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup-deps: missing packages: ${missing[*]}" >&2
    echo "setup-deps: installing them needs root or sudo; run this script as root, or install them with apt-get" >&2
    exit 1
  fi
  AS_ROOT=(sudo "${AS_ROOT[@]}")
fi

echo "setup-deps: installing ${missing[*]}"
"${AS_ROOT[@]}" apt-get update -qq
"${AS_ROOT[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
