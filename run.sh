#!/usr/bin/env bash
# Sets up, builds the recording program in release, registers its filter
# modules into the user's registry (as an installer would) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh

BUILD=build/release
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
JOBS=${ZK_JOBS:-$(nproc)}

# The program, its filter modules and the registration tool: no tests.
cmake -S . -B "$BUILD" "${GEN[@]}" "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target zkcapture zktiming zkaudiofmt zksinks zkvideofx regsvr32

BIN="$BUILD/bin"
# Registering again writes the same entries: safe on every start.
for module in libzktiming.so libzkaudiofmt.so libzksinks.so libzkvideofx.so; do
  if ! "$BIN/regsvr32" /s "$PWD/$BIN/$module"; then
    echo "run.sh: could not register $module" >&2
    exit 1
  fi
done

headless=${ZK_HEADLESS:-}
if [ -z "$headless" ] || [ "$headless" = "0" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (DISPLAY is not set). The recorder needs an X11 display;" >&2
    echo "        set ZK_HEADLESS=1 to run it without one." >&2
    exit 2
  fi
fi
exec "$BIN/zkcapture" "$@"
