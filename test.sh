#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh

BUILD=build/asan
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# clang builds the fuzz targets too; without it the fuzzers are skipped.
COMPILERS=()
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  COMPILERS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

cmake -S . -B "$BUILD" "${GEN[@]}" "${LAUNCHER[@]}" "${COMPILERS[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_WERROR=ON >/dev/null
JOBS=${ZK_JOBS:-$(nproc)}
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TZ=UTC
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600
