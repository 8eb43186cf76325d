#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine,
# then builds the Free Pascal cross compiler for i386-win32 once into the
# build folder ($ZARVEK_BUILD, default build/; scripts/fpc-win32.sh).
# Idempotent: when every package and the compiler are present it returns
# at once.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

PACKAGES=(cmake make g++-mingw-w64-i686-posix mingw-w64-i686-dev googletest
          wine wine32:i386 xvfb xauth fonts-ipafont-gothic xdotool zip unzip
          fp-compiler-3.2.2 fp-utils-3.2.2 fpc-source-3.2.2 clang-format)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

bash "$ROOT/scripts/fpc-win32.sh" "${ZARVEK_BUILD:-$ROOT/build}/fpc-win32"
