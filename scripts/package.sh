#!/usr/bin/env bash
# Builds everything and writes the archive a host operator installs from:
# dist/zarvek-<version>-win32.zip with Zarvek.dll, zarvek_host.exe,
# INSTALL.txt and SHA256SUMS.txt, and the archive's own checksum beside it.
# ZARVEK_DIST names another output folder; ZARVEK_PACKAGE_NO_BUILD=1
# packs what $ZARVEK_BUILD already holds.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ZARVEK_BUILD:-$ROOT/build}"
DIST="${ZARVEK_DIST:-$ROOT/dist}"
# The plug-in's version, from the one header that also gives the text of
# its GetVersionNo and its version resource (src/plugin/Zarvek.rc); the
# package test checks all three agree.
version_part() {
  sed -n "s/^#define ZARVEK_VERSION_$1 \([0-9][0-9]*\)\$/\1/p" \
    "$ROOT/src/support/version.h"
}
VERSION="$(version_part MAJOR).$(version_part MINOR).$(version_part PATCH).$(version_part BUILD)"
[[ "$VERSION" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "package: no version in src/support/version.h" >&2; exit 1; }
NAME="zarvek-$VERSION-win32"

if [ "${ZARVEK_PACKAGE_NO_BUILD:-0}" != 1 ]; then
  ZARVEK_BUILD="$BUILD" bash "$ROOT/scripts/build.sh"
fi
command -v zip >/dev/null || { echo "package: zip is missing (scripts/setup.sh installs it)" >&2; exit 1; }
for f in "$BUILD/bin/Zarvek.dll" "$BUILD/bin/zarvek_host.exe"; do
  [ -f "$f" ] || { echo "package: $f is not built" >&2; exit 1; }
done

STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
cp "$BUILD/bin/Zarvek.dll" "$BUILD/bin/zarvek_host.exe" "$STAGE/"
# Windows line ends, so the text reads well in any Windows editor.
sed -e "s/@VERSION@/$VERSION/g" -e 's/$/\r/' "$ROOT/packaging/INSTALL.txt" >"$STAGE/INSTALL.txt"
(cd "$STAGE" && sha256sum Zarvek.dll zarvek_host.exe INSTALL.txt >SHA256SUMS.txt)
mkdir -p "$DIST"
rm -f "$DIST/$NAME.zip" "$DIST/$NAME.zip.sha256"
(cd "$STAGE" && touch -d '2026-01-01 00:00:00' ./* &&
   zip -q -X "$DIST/$NAME.zip" Zarvek.dll zarvek_host.exe INSTALL.txt SHA256SUMS.txt)
(cd "$DIST" && sha256sum "$NAME.zip" >"$NAME.zip.sha256")
echo "package: $DIST/$NAME.zip"
