#!/usr/bin/env bash
# The workbench driven by a real pointer and keyboard: xdotool moves the X
# pointer and presses buttons and keys on the test display, Wine turns
# them into window messages. wb_probe.exe reports where the windows and
# controls are and the state of the workbench's controls; it sends no
# input itself.
#
#   real_input.sh BIN_DIR WORK_DIR
#
# Needs DISPLAY and WINEPREFIX of a running test environment (scripts/env.sh).
set -uo pipefail
BIN="$1"
WORK="$2"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=tests/workbench/pointer.sh
source "$ROOT/tests/workbench/pointer.sh"

fail() {
  echo "FAIL: $*"
  [ -n "${HOST_PID:-}" ] && kill "$HOST_PID" 2>/dev/null
  exit 1
}
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/setup.sh installs it)"

rm -rf "$WORK"
mkdir -p "$WORK"
cd "$BIN" || fail "no $BIN"
probe make-png "$(win "$WORK/cells.png")" 400 300 || fail "cannot write the PNG"
probe make-bmp "$(win "$WORK/cells.bmp")" 200 150 || fail "cannot write the BMP"

"$ROOT/scripts/wine-run.sh" ./zarvek_host.exe --open-analysis \
    --results "$(win "$WORK/results.csv")" \
    "$(win "$WORK/cells.png")" "$(win "$WORK/cells.bmp")" \
    </dev/null >"$WORK/host.out" 2>&1 &
HOST_PID=$!

probe wait-window "$MAIN" 30000 >/dev/null || fail "the workbench window never appeared"
probe wait-window "$TOOL" 30000 >/dev/null || fail "the tool window never appeared"
expect_state analysis=open menu=enabled toolbar=enabled buttons=enabled results=0

read -r L T R B < <(probe panel 0) || fail "no panel 0"
[ -n "${B:-}" ] || fail "panel 0 not shown"
# The picture is fitted to the panel around its centre.
X=$(((L + R) / 2))
Y=$(((T + B) / 2))

read -r L1 T1 R1 B1 < <(probe panel 1) || fail "no panel 1"
X1=$(((L1 + R1) / 2)); Y1=$(((T1 + B1) / 2))

# Choose the three-point tool, then the two-point one, as a user changing
# their mind would.
click_tool 1012
click_tool 1011
expect_state tool=2
# Clicks that only choose a panel place nothing: a click on the ".bmp"
# picture's panel makes it the active one, a click back on the PNG's
# makes that one active; a press that wobbles within the drag distance
# is such a click too. None reaches the plug-in: nothing is placed and
# the tool stays chosen.
xdotool mousemove "$X1" "$Y1" click 1
expect_state active=1
xdotool mousemove "$X" "$Y" click 1
expect_state active=0 results=0 tool=2 menu=enabled
xdotool mousemove "$X1" "$Y1" click 1
expect_state active=1
xdotool mousemove "$X" "$Y" mousedown 1 mousemove $((X + 1)) $((Y + 1)) mouseup 1
expect_state active=0 results=0 tool=2 menu=enabled
xdotool mousemove "$X1" "$Y1" click 1
expect_state active=1

# Two-point: press, drag, release on the PNG, whose panel is not the
# active one: beyond the drag distance the press reaches the plug-in
# where it was.
xdotool mousemove $((X - 100)) $((Y - 60)) mousedown 1
for i in 1 2 3 4 5 6; do xdotool mousemove $((X - 100 + 25 * i)) $((Y - 60 + 15 * i)); done
expect_state menu=disabled toolbar=disabled buttons=disabled results=1
xdotool mouseup 1
expect_state menu=enabled toolbar=enabled results=1

# Image > Calibration from the keyboard. OK on what it shows leaves the
# record's figure as it was, to the bit.
# The keys arrive in order: the menu opens, then takes its item's letter.
FIGURE="$(probe state | tr ' ' '\n' | grep '^calibration=')"
xdotool key alt+i c
probe wait-window "Calibration" 15000 >/dev/null || fail "the calibration dialog never appeared"
xdotool key Return
probe wait-gone "Calibration" 15000 || fail "the calibration dialog stayed"
expect_state "$FIGURE"
# A pixel size with its unit: 2, Tab to the unit list, "m" chooses mm;
# the measurement already placed is recalculated, in millimetres.
xdotool key alt+i c
probe wait-window "Calibration" 15000 >/dev/null || fail "the calibration dialog never appeared"
xdotool type --delay 20 "2"
xdotool key Tab m Return
probe wait-gone "Calibration" 15000 || fail "the calibration dialog stayed"
probe wait-state "$FIGURE" 500 >/dev/null && fail "the calibration did not change"

# Three-point: first leg by dragging, the third point by a click.
click_tool 1012
xdotool mousemove $((X - 80)) $((Y + 60)) mousedown 1
for i in 1 2 3 4; do xdotool mousemove $((X - 80 + 30 * i)) $((Y + 60)); done
xdotool mouseup 1
for i in 1 2 3 4; do xdotool mousemove $((X - 80 + 10 * i)) $((Y + 60 - 30 * i)); done
expect_state menu=disabled results=2
xdotool click 1
expect_state menu=enabled toolbar=enabled results=2

# Reset in the tool window takes every measurement; Ctrl+Z, pressed with
# the tool window still active, brings them back, Ctrl+Y takes them
# again, and Ctrl+Z once more keeps them.
click_tool 1032
expect_state results=0
xdotool key ctrl+z
expect_state results=2
xdotool key ctrl+y
expect_state results=0
xdotool key ctrl+z
expect_state results=2 menu=enabled

# The ".bmp" image takes no measurement and locks nothing.
click_tool 1011
xdotool mousemove $((X1 - 60)) $((Y1 - 20)) mousedown 1
for i in 1 2 3 4; do xdotool mousemove $((X1 - 60 + 30 * i)) $((Y1 - 20 + 10 * i)); done
xdotool mouseup 1
# The status line says why nothing was placed.
expect_state active=1 tool=2
probe text "$MAIN" 91 | grep -q "cannot be measured" ||
  fail "the status line does not say why: $(probe text "$MAIN" 91)"

# File > Save panel with the keyboard: Ctrl+Shift+P on the first panel,
# the file name typed into the dialog.
xdotool mousemove $((L + 5)) $((B - 5)) click 3
xdotool key ctrl+shift+p
probe wait-window "Save panel" 15000 >/dev/null || fail "the save dialog never appeared"
xdotool type --delay 20 "$(win "$WORK/panel.png")"
xdotool key Return
probe wait-gone "Save panel" 15000 || fail "the save dialog stayed"
for _ in $(seq 1 100); do [ -s "$WORK/panel.png" ] && break; sleep 0.1; done
[ -s "$WORK/panel.png" ] || fail "no panel picture written"
# The program handles its input in order: the drag on the ".bmp" image
# came before the dialog, and left no measurement and nothing locked.
expect_state menu=enabled toolbar=enabled results=2

# Close the program through its window's close box.
click_close_box
wait "$HOST_PID"
rc=$?
[ "$rc" -eq 0 ] || fail "the workbench ended with $rc: $(cat "$WORK/host.out")"
HOST_PID=""

# The CSV: a byte-order mark, a heading and one row per measurement, in
# millimetres with a pixel size of 2 (the closest 32-bit figure), each
# point from the centre (y up) beside its pixel from the top left, the
# distance of the stored points at full precision.
CSV="$WORK/results.csv"
[ -s "$CSV" ] || fail "no results file"
[ "$(head -c 3 "$CSV" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "no byte-order mark"
tail -c +4 "$CSV" | tr -d '\r' >"$WORK/results.txt"
head -n1 "$WORK/results.txt" | grep -q '^image,letter,kind,unit,pixel size,x1 (from centre y up),y1 (from centre y up),x1 (pixel from top left),' ||
  fail "bad heading: $(head -n1 "$WORK/results.txt")"
[ "$(wc -l <"$WORK/results.txt")" -eq 3 ] || fail "expected 2 result rows: $(cat "$WORK/results.txt")"
# Columns: 4 unit, 5 pixel size, 6-9 point 1 (centre x, y; pixel x, y),
# 10-13 point 2, 14-17 point 3, 18/19 distance 1-2, 20/21 distance 1-3,
# 22/23 angle (full, shown).
# The drag covered 150 x 90 view pixels from its press, at the zoom that
# fits the 400 x 300 picture to the panel.
ZOOM="$(awk -v w=$((R - L)) -v h=$((B - T)) 'BEGIN { z = w / 400; if (h / 300 < z) z = h / 300; print z }')"
awk -F, -v zoom="$ZOOM" 'function centred(c, p) { return $c == $p - 200 && $(c + 1) == 150 - $(p + 1) }
NR == 2 {
  if ($1 !~ /cells\.png$/ || $2 != "A" || $3 != "two-point" || $4 != "mm") { print "row 1: " $0; exit 1 }
  if (($5 - 2) ^ 2 > 1e-12) { print "pixel size " $5; exit 1 }
  if (!centred(6, 8) || !centred(10, 12)) { print "frames: " $0; exit 1 }
  d = $5 * sqrt(($12 - $8) ^ 2 + ($13 - $9) ^ 2)
  if (d < 200 || (d - $18) ^ 2 > 1e-12 * d * d) { print "distance " $18 " vs " d; exit 1 }
  p = sqrt(($12 - $8) ^ 2 + ($13 - $9) ^ 2); want = sqrt(150 ^ 2 + 90 ^ 2) / zoom
  if ((p - want) ^ 2 > 4) { print "pixel length " p " where the drag covered " want; exit 1 }
  if ($19 != "A1-A2=" sprintf("%.1f", $18)) { print "shown " $19 " vs " $18; exit 1 }
  if ($16 != "" || $20 != "" || $22 == "" || $23 !~ /^<=[-+][0-9.]+$/) { print "two-point columns: " $0; exit 1 }
}
NR == 3 {
  if ($2 != "B" || $3 != "three-point") { print "row 2: " $0; exit 1 }
  if (!centred(14, 16)) { print "frames: " $0; exit 1 }
  d2 = $5 * sqrt(($12 - $8) ^ 2 + ($13 - $9) ^ 2); d3 = $5 * sqrt(($16 - $8) ^ 2 + ($17 - $9) ^ 2)
  if ((d2 - $18) ^ 2 > 1e-12 * d2 * d2 || (d3 - $20) ^ 2 > 1e-12 * d3 * d3) { print "distances: " $0; exit 1 }
  if ($22 <= 0 || $22 >= 180) { print "angle: " $0; exit 1 }
}' "$WORK/results.txt" || fail "bad results: $(cat "$WORK/results.txt")"

# The saved panel: a PNG of the panel's size.
head -c 8 "$WORK/panel.png" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a$' ||
  fail "panel.png is no PNG"
pw=$((16#$(od -An -tx1 -j16 -N4 "$WORK/panel.png" | tr -d ' \n')))
ph=$((16#$(od -An -tx1 -j20 -N4 "$WORK/panel.png" | tr -d ' \n')))
[ "$pw" -eq $((R - L)) ] && [ "$ph" -eq $((B - T)) ] ||
  fail "panel.png is ${pw}x${ph}, the panel $((R - L))x$((B - T))"
echo "real input: 2 measurements placed with the pointer, results and panel picture checked"
echo "1 passed, 0 failed"
