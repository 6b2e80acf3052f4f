#!/usr/bin/env bash
# Sets up, builds in release and starts the recording program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh

BUILD=build/release
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$BUILD" "${GEN[@]}" "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

if [ -x "$BUILD/bin/zkcapture" ]; then
  exec "$BUILD/bin/zkcapture" "$@"
fi
echo "Built the libraries in $BUILD/bin. The recording program (zkcapture) is not built yet."
