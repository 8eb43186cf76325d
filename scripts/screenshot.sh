#!/usr/bin/env bash
# Remakes the README's picture of the workbench (docs/workbench-sample.png,
# or the file given): builds, starts a private display, writes the sample
# picture (scripts/make-sample.py), opens it in zarvek_host.exe with the
# analysis open, shows it 1:1 and measures it with the real pointer: the
# scale bar from 0 to 40 mm with the two-point tool, the triangle's right
# angle with the three-point tool. Then it photographs the main window and
# the tool window from the screen, closes the program with its close box
# and prints the results it wrote.
#
#   bash scripts/screenshot.sh [OUT.png]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$(realpath -m "${1:-$ROOT/docs/workbench-sample.png}")"
source "$ROOT/scripts/env.sh"
zarvek_prepare
WORK="$ZARVEK_BUILD/screenshot"
HOST_PID=""
fail() {
  echo "screenshot: $*" >&2
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
  exit 1
}
# shellcheck source=tests/workbench/pointer.sh
source "$ROOT/tests/workbench/pointer.sh"
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/setup.sh installs it)"

rm -rf "$WORK"
mkdir -p "$WORK"
python3 "$ROOT/scripts/make-sample.py" "$WORK/sample.tif"
BIN="$ZARVEK_BUILD/bin"
cd "$BIN"
# Started in the picture's folder and given its bare name, so that the
# panel and the results show "sample.tif", not a path of this machine.
(cd "$WORK" && exec "$ROOT/scripts/wine-run.sh" "$BIN/zarvek_host.exe" \
    --open-analysis --results results.csv sample.tif \
    </dev/null >"$WORK/host.out" 2>&1) &
HOST_PID=$!

probe wait-window "$MAIN" 30000 >/dev/null || fail "the workbench window never appeared"
probe wait-window "$TOOL" 30000 >/dev/null || fail "the tool window never appeared"
expect_state analysis=open menu=enabled results=0

# 1:1 from the toolbar: one screen pixel is one image pixel, the image's
# centre pixel (280, 210) at the centre of the panel.
click_control "$MAIN" 1212
read -r L T R B < <(probe panel 0) || fail "no panel 0"
[ -n "${B:-}" ] || fail "panel 0 not shown"
# The screen point of an image point. The points used are even, so that
# where the view's centre falls between two pixels the host's rounding
# (halves to even) still gives the point itself.
at() { echo $((L + (R - L - 1 + 2 * ($1 - 280)) / 2)) $((T + (B - T - 1 + 2 * ($2 - 210)) / 2)); }
# Presses at one image point, moves in steps to another and releases
# there once the workbench shows a placement under way (its menus locked).
drag() {
  local i
  # shellcheck disable=SC2046
  xdotool mousemove $(at "$1" "$2") mousedown 1
  for i in 1 2 3 4 5; do
    # shellcheck disable=SC2046
    xdotool mousemove $(at $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5)))
  done
  expect_state menu=disabled
  xdotool mouseup 1
}

# The scale bar, just below its top edge, from tick 0 to tick 40, with
# the two-point tool the tool window starts with.
drag 80 346 480 346
expect_state menu=enabled results=1
# The triangle: the vertex at the right angle, the first leg along the
# bottom, the third point at the top.
click_tool 1012
drag 300 300 500 300
for i in 1 2 3 4 5; do
  # shellcheck disable=SC2046
  xdotool mousemove $(at $((500 - 40 * i)) $((300 - 30 * i)))
done
xdotool click 1
expect_state menu=enabled results=2

# The pointer out of the way, then the two windows as the screen shows them.
xdotool mousemove 1279 1023
sleep 1
read -r ML MT MR MB < <(probe wait-window "$MAIN" 5000) || fail "no main window"
read -r TL TT TR TB < <(probe wait-window "$TOOL" 5000) || fail "no tool window"
min() { echo $(($1 < $2 ? $1 : $2)); }
max() { echo $(($1 > $2 ? $1 : $2)); }
probe screenshot "$(win "$WORK/shot.png")" "$(min "$ML" "$TL")" "$(min "$MT" "$TT")" \
    "$(max "$MR" "$TR")" "$(max "$MB" "$TB")" || fail "cannot take the screenshot"

click_close_box
rc=0
wait "$HOST_PID" || rc=$?
HOST_PID=""
[ "$rc" -eq 0 ] || fail "the workbench ended with $rc: $(cat "$WORK/host.out")"
mkdir -p "$(dirname "$OUT")"
cp "$WORK/shot.png" "$OUT"
echo "screenshot: $OUT ($(wc -c <"$OUT") bytes); the results:"
tr -d '\r' <"$WORK/results.csv"
