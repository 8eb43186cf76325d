#!/usr/bin/env bash
# Configures and builds everything into $ZARVEK_BUILD (default build/),
# with warnings as errors. ZARVEK_CHECKED=1 makes it the checked build
# (run-time checks of the library, the stack and buffer sizes).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ZARVEK_BUILD:-$ROOT/build}"
CHECKED=OFF
[ "${ZARVEK_CHECKED:-0}" = 1 ] && CHECKED=ON
bash "$ROOT/scripts/setup.sh"
FIRST=()
[ -f "$BUILD/CMakeCache.txt" ] ||
  FIRST=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake")
# Configuring again is cheap, and sets the options also in a folder
# configured before they existed.
cmake -S "$ROOT" -B "$BUILD" "${FIRST[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DZARVEK_WERROR=ON -DZARVEK_CHECKED="$CHECKED" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" "$@"
