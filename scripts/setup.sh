#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine.
# Idempotent: when every package is present it returns at once.
set -euo pipefail

PACKAGES=(cmake make g++-mingw-w64-i686-posix mingw-w64-i686-dev googletest
          wine wine32:i386 xvfb xauth fonts-ipafont-gothic xdotool zip unzip)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
