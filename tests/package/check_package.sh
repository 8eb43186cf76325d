#!/usr/bin/env bash
# Packs the built files with scripts/package.sh into a folder of its own
# and checks the archive as an operator receives it: exactly the four
# files, checksums that hold, a DLL whose version resource says 1.1.1.0
# like its GetVersionNo and the archive's name, and a workbench that
# starts.
#   check_package.sh BUILD_DIR WORK_DIR
set -uo pipefail
BUILD="$1"
WORK="$2"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK"
ZARVEK_BUILD="$BUILD" ZARVEK_DIST="$WORK/dist" ZARVEK_PACKAGE_NO_BUILD=1 \
  bash "$ROOT/scripts/package.sh" >"$WORK/package.log" 2>&1 ||
  fail "package.sh: $(cat "$WORK/package.log")"
ZIP="$(ls "$WORK"/dist/zarvek-*-win32.zip 2>/dev/null)"
[ -f "$ZIP" ] || fail "no archive written"
VERSION="$(basename "$ZIP" | sed 's/^zarvek-\(.*\)-win32\.zip$/\1/')"
[ "$VERSION" = 1.1.1.0 ] || fail "archive named for version $VERSION"
(cd "$WORK/dist" && sha256sum -c --quiet "$(basename "$ZIP").sha256") ||
  fail "the archive's checksum does not hold"
listing="$(unzip -Z1 "$ZIP" | sort | tr '\n' ' ')"
[ "$listing" = "INSTALL.txt SHA256SUMS.txt Zarvek.dll zarvek_host.exe " ] ||
  fail "archive holds: $listing"
mkdir "$WORK/unpacked"
unzip -q "$ZIP" -d "$WORK/unpacked" || fail "cannot unpack"
cd "$WORK/unpacked" || exit 1
sha256sum -c --quiet SHA256SUMS.txt || fail "checksums do not hold"
grep -q 'AnaCombiInfo.ini' INSTALL.txt || fail "INSTALL.txt does not name the settings file"
grep -q 'zarvek_host.exe' INSTALL.txt || fail "INSTALL.txt does not tell how to try it"
grep -q '@VERSION@' INSTALL.txt && fail "INSTALL.txt names no version"
grep -q "Zarvek $(cd "$ROOT" && sed -nE 's/^#define ZARVEK_VERSION_(MAJOR|MINOR|PATCH|BUILD) ([0-9]+).*/\2/p' src/support/version.h | paste -sd.)" INSTALL.txt ||
  fail "INSTALL.txt does not name the version of the DLL"
cmp -s Zarvek.dll "$BUILD/bin/Zarvek.dll" || fail "the archive's DLL is not the built one"

"$ROOT/scripts/wine-run.sh" "$BUILD/bin/version_probe.exe" "$(winepath -w "$WORK/unpacked/Zarvek.dll")" \
  </dev/null | tr -d '\r' >"$WORK/version.txt" || fail "version probe: $(cat "$WORK/version.txt")"
cat "$WORK/version.txt"
for key in fixed-file fixed-product FileVersion ProductVersion GetVersionNo; do
  got="$(awk -v k="$key" '$1 == k { print $2 }' "$WORK/version.txt")"
  [ "$got" = "$VERSION" ] || fail "$key is '$got', not $VERSION"
done
for key in FileDescription ProductName; do
  grep -q "^$key ." "$WORK/version.txt" || fail "no $key in the version resource"
done
"$ROOT/scripts/wine-run.sh" ./zarvek_host.exe --help </dev/null >"$WORK/help.txt" 2>&1 ||
  fail "the packed workbench does not start: $(cat "$WORK/help.txt")"
grep -q 'usage: zarvek_host.exe' "$WORK/help.txt" || fail "no usage from the packed workbench"
echo "1 passed, 0 failed"
