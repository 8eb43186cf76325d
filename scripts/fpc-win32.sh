#!/usr/bin/env bash
# Builds, once, a Free Pascal cross compiler for i386-win32 with its run-time
# units (system, sysutils, windows, classes, ...) into DEST (default
# build/fpc-win32), from the Debian packages fp-compiler-3.2.2 and
# fpc-source-3.2.2, offline. Kept until the folder is removed; when it is
# complete already, returns at once.
#
#   DEST/bin/ppc386                   the compiler (give it -Twin32)
#   DEST/units/i386-win32/rtl/        the units
#
# The Debian source package lacks a few files; each is made up for here:
# the compiler's message files (copied from those fp-compiler installs
# beside ppcx64), the processor folders' makefile.cpu (a list of the
# folder's include files) and the Makefiles (made with fpcmake).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEST="$(realpath -m "${1:-${ZARVEK_BUILD:-$ROOT/build}/fpc-win32}")"
VERSION=3.2.2
SRC=/usr/share/fpcsrc/$VERSION
STAMP="$DEST/.complete-$VERSION"
[ -f "$STAMP" ] && [ -x "$DEST/bin/ppc386" ] && exit 0

HOSTPPC="$(readlink -f "$(command -v ppcx64)")"
[ -d "$SRC/compiler" ] && [ -d "$SRC/rtl" ] ||
  { echo "fpc-win32: $SRC is missing (fpc-source-$VERSION)" >&2; exit 1; }

start=$(date +%s.%N)
echo "fpc-win32: building the i386-win32 cross compiler and its units into $DEST" >&2
rm -rf "$DEST"
WORK="$DEST/src"
mkdir -p "$WORK"
cp -a "$SRC/compiler" "$SRC/rtl" "$WORK/"
chmod -R u+w "$WORK"

mkdir -p "$WORK/compiler/msg"
cp "$(dirname "$HOSTPPC")"/msg/*.msg "$WORK/compiler/msg/"
for cpu in i386 x86_64; do
  names="$(cd "$WORK/rtl/$cpu" && ls ./*.inc | sed 's|^\./||; s/\.inc$//' | tr '\n' ' ')"
  printf '# Include files of rtl/%s.\nCPUNAMES=%s\nCPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))\n' \
    "$cpu" "$names" >"$WORK/rtl/$cpu/makefile.cpu"
done
for dir in compiler rtl rtl/win32; do
  (cd "$WORK/$dir" && fpcmake -Tall >/dev/null)
done

LOG="$DEST/build.log"
# The compiler, by the host's ppcx64 on Debian's x86-64 units.
if ! make -C "$WORK/compiler" compiler PPC_TARGET=i386 FPC="$HOSTPPC" -j2 >"$LOG" 2>&1; then
  tail -n 30 "$LOG" >&2
  exit 1
fi
# The units, by the new compiler (it targets Linux unless told).
if ! make -C "$WORK/rtl/win32" all FPC="$WORK/compiler/ppc386" OS_TARGET=win32 \
     CPU_TARGET=i386 RELEASE=1 OPT=-Twin32 >>"$LOG" 2>&1; then
  tail -n 30 "$LOG" >&2
  exit 1
fi

mkdir -p "$DEST/bin" "$DEST/units/i386-win32"
cp "$WORK/compiler/ppc386" "$DEST/bin/"
cp -a "$WORK/rtl/units/i386-win32" "$DEST/units/i386-win32/rtl"
for u in system sysutils windows classes math; do
  [ -f "$DEST/units/i386-win32/rtl/$u.ppu" ] ||
    { echo "fpc-win32: unit $u was not built" >&2; exit 1; }
done
rm -rf "$WORK"
touch "$STAMP"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "fpc-win32: done in %.1f s\n", e - s }' >&2
