#!/usr/bin/env bash
# The workbench as someone starts and uses it day to day, driven by the
# real pointer and keyboard (xdotool) as real_input.sh drives it:
#   - started from a folder of its own with pictures that cannot be read
#     among those named: a message box names them, the rest open;
#   - the status line says which tool is chosen, measurement by measurement;
#   - the file dialogs leave the working folder where it was, so the tool
#     window reads and writes the settings file of that folder;
#   - the Open dialog starts in the folder used last;
#   - maximised, the tool window keeps off the results pane;
#   - Help > How to measure shows the manual's steps (docs/workbench.md).
#
#   real_input_desk.sh BIN_DIR WORK_DIR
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
UNREAD="Pictures not opened"
HOWTO="How to measure"
STATUS_ID=91
RESULTS_ID=90
BKSTS_ID=1030

# Polls (bounded) until the status line holds the text given.
expect_status() {
  local s=""
  for _ in $(seq 1 100); do
    s="$(probe text "$MAIN" "$STATUS_ID")"
    case "$s" in *"$1"*) return 0 ;; esac
    sleep 0.1
  done
  fail "the status line never said \"$1\": $s"
}
expect_images() {
  local n=""
  for _ in $(seq 1 100); do
    n="$(probe images)"
    [ "$n" = "$1" ] && return 0
    sleep 0.1
  done
  fail "expected $1 images open, the workbench has $n"
}
# The host's keys go to the host's windows: a right click on the first
# panel (no measurement) brings the keyboard back to the main window.
focus_main() {
  local l t r b
  read -r l t r b < <(probe panel 0) || fail "no panel 0"
  xdotool mousemove $((l + 5)) $((b - 5)) click 3
}
bksts() { tr -d '\r' <"$1" | sed -n 's/^BkSts=//p'; }
# Presses the key ($1) of a command whose save dialog is titled $2, types
# the file's name ($3) into it, and waits until the dialog is gone and
# the file written.
save_with_key() {
  focus_main
  xdotool key "$1"
  probe wait-window "$2" 15000 >/dev/null || fail "$1: the \"$2\" dialog never appeared"
  xdotool type --delay 20 "$(win "$3")"
  xdotool key Return
  probe wait-gone "$2" 15000 || fail "the \"$2\" dialog stayed"
  for _ in $(seq 1 100); do [ -s "$3" ] && break; sleep 0.1; done
  [ -s "$3" ] || fail "$1: nothing written to $3"
}

rm -rf "$WORK"
mkdir -p "$WORK/start" "$WORK/pics" "$WORK/more" "$WORK/out"
cd "$BIN" || fail "no $BIN"
probe make-png "$(win "$WORK/pics/cells.png")" 400 300 || fail "cannot write the PNG"
probe make-png "$(win "$WORK/more/second.png")" 300 200 || fail "cannot write the PNG"
probe make-png "$(win "$WORK/more/third.png")" 200 150 || fail "cannot write the PNG"
probe make-png "$(win "$WORK/pics/fourth.png")" 120 90 || fail "cannot write the PNG"
printf 'not a picture at all\n' >"$WORK/pics/broken.png"
# The settings file of the starting folder: text background off (the
# check box unticked).
printf '[CombiInfo]\r\nBkSts=1\r\n' >"$WORK/start/AnaCombiInfo.ini"

# A bad option still ends the program with 2, before any window.
"$ROOT/scripts/wine-run.sh" ./zarvek_host.exe --layout 3 </dev/null >"$WORK/bad.out" 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "a bad option ended the program with $rc, not 2"

(cd "$WORK/start" &&
  exec "$ROOT/scripts/wine-run.sh" "$BIN/zarvek_host.exe" --open-analysis \
    "$(win "$WORK/pics/broken.png")" "$(win "$WORK/pics/cells.png")" \
    "$(win "$WORK/pics/missing.png")" \
    </dev/null >"$WORK/host.out" 2>&1) &
HOST_PID=$!

# ---- pictures that cannot be read ----
probe wait-window "$UNREAD" 30000 >/dev/null || fail "no message box named the pictures not opened"
MSG="$(probe text "$UNREAD" 65535)"
case "$MSG" in *broken.png*) ;; *) fail "the message names no broken.png: $MSG" ;; esac
case "$MSG" in *missing.png*) ;; *) fail "the message names no missing.png: $MSG" ;; esac
case "$MSG" in *cells.png*) fail "the message names the picture that opened: $MSG" ;; esac
# Each name comes with a reason on the line below it.
[ "$(printf '%s\n' "$MSG" | grep -c '^ \+[^ ]')" -ge 2 ] || fail "no reasons given: $MSG"
xdotool key Return
probe wait-gone "$UNREAD" 15000 || fail "the message box stayed"
probe wait-window "$TOOL" 30000 >/dev/null || fail "the tool window never appeared"
expect_images 1
expect_state analysis=open menu=enabled results=0

# ---- the status line follows the tool ----
# The analysis opens with the two-point tool chosen; it lets go after the
# measurement, the three-point button chooses again.
expect_status "two-point tool chosen"
read -r L T R B < <(probe panel 0) || fail "no panel 0"
X=$(((L + R) / 2)); Y=$(((T + B) / 2))
xdotool mousemove $((X - 60)) $((Y - 30)) mousedown 1
for i in 1 2 3 4; do xdotool mousemove $((X - 60 + 25 * i)) $((Y - 30 + 10 * i)); done
xdotool mouseup 1
expect_state menu=enabled results=1
expect_status "select and move"
case "$(probe text "$MAIN" "$STATUS_ID")" in *measuring*) fail "the status line still says measuring" ;; esac
click_tool 1012
expect_status "three-point tool chosen"
click_tool 1012
expect_status "select and move"

# ---- the working folder stays where it started ----
[ "$(probe checked "$TOOL" "$BKSTS_ID")" = 0 ] || fail "the check box does not show the starting folder's setting"
# File > Export results into another folder.
save_with_key ctrl+e "Export results" "$WORK/out/results.csv"
# A new tool window reads the setting again: still the starting folder's.
click_control "$MAIN" 1401
expect_state analysis=closed
click_control "$MAIN" 1401
probe wait-window "$TOOL" 30000 >/dev/null || fail "the tool window did not come back"
expect_state analysis=open
[ "$(probe checked "$TOOL" "$BKSTS_ID")" = 0 ] || fail "after the export the check box reads another settings file"
# Ticking it writes the starting folder's file, and no other.
click_tool "$BKSTS_ID"
for _ in $(seq 1 100); do [ "$(bksts "$WORK/start/AnaCombiInfo.ini")" = 0 ] && break; sleep 0.1; done
[ "$(bksts "$WORK/start/AnaCombiInfo.ini")" = 0 ] || fail "the starting folder's settings file was not written: $(cat "$WORK/start/AnaCombiInfo.ini")"
[ -e "$WORK/out/AnaCombiInfo.ini" ] && fail "a second settings file was written beside the export"
[ -e "$WORK/pics/AnaCombiInfo.ini" ] && fail "a second settings file was written beside the pictures"

# ---- the Open dialog starts in the folder used last ----
# At first that is the folder of the picture opened from the command
# line; after a whole path into another folder, that folder. A bare name
# each time, which only that folder holds.
open_named() {
  focus_main
  xdotool key ctrl+o
  probe wait-window "Open images" 15000 >/dev/null || fail "the open dialog never appeared"
  xdotool type --delay 20 "$1"
  xdotool key Return
  probe wait-gone "Open images" 15000 || fail "the open dialog stayed (no $1 where it started?)"
  expect_images "$2"
}
open_named fourth.png 2
open_named "$(win "$WORK/more/second.png")" 3
open_named third.png 4
# File > Export results starts beside the active panel's picture.
focus_main
xdotool key ctrl+e
probe wait-window "Export results" 15000 >/dev/null || fail "the export dialog never appeared"
xdotool key ctrl+a
xdotool type --delay 20 "beside.csv"
xdotool key Return
probe wait-gone "Export results" 15000 || fail "the export dialog stayed"
for _ in $(seq 1 100); do [ -s "$WORK/pics/beside.csv" ] && break; sleep 0.1; done
[ -s "$WORK/pics/beside.csv" ] || fail "the export did not start in the pictures' folder"
[ -e "$WORK/more/AnaCombiInfo.ini" ] && fail "a settings file was written beside the opened pictures"

# ---- maximised, the tool window keeps off the results pane ----
at="$(probe maxbox)" || fail "no maximise box found"
# shellcheck disable=SC2086
xdotool mousemove $at click 1
SW=""
for _ in $(seq 1 100); do
  read -r ML MT MR MB < <(probe wait-window "$MAIN" 1000)
  [ "$((MR - ML))" -ge 1200 ] && SW=1 && break
  sleep 0.1
done
[ -n "$SW" ] || fail "the main window was not maximised: $ML $MT $MR $MB"
ok=""
for _ in $(seq 1 50); do
  read -r RL RT RR RB < <(probe control "$MAIN" "$RESULTS_ID") || fail "no results pane"
  read -r TL TT TR TB < <(probe wait-window "$TOOL" 1000) || fail "no tool window"
  if [ "$TR" -le "$RL" ] || [ "$TL" -ge "$RR" ] || [ "$TB" -le "$RT" ] || [ "$TT" -ge "$RB" ]; then
    ok=1; break
  fi
  sleep 0.1
done
[ -n "$ok" ] || fail "the tool window ($TL $TT $TR $TB) covers the results pane ($RL $RT $RR $RB)"
[ "$TL" -ge 0 ] && [ "$TT" -ge 0 ] || fail "the tool window left the screen: $TL $TT"

# ---- Help > How to measure ----
# The manual's three lists for people (docs/workbench.md), as it words them: each
# heading, then its items one a line (continuation lines joined, code
# marks out), micrometres with the Greek mu; no shell command in them.
focus_main
xdotool key alt+h h
probe wait-window "$HOWTO" 15000 >/dev/null || fail "Help > How to measure showed nothing"
HELP="$(probe text "$HOWTO" 401 | tr -d '\r')"
WANT="$(awk '
  function flush() { if (item != "") { print item; item = "" } }
  /^(Measuring a picture, step by step|Keys and the mouse on the pictures|The tool window.s and the paste window.s captions, in English):$/ {
    if (n++) print ""; print; print ""; f = 1; started = 0; next }
  f && /^([0-9]+\.|-) / { flush(); item = $0; started = 1; next }
  f && started && /^[ \t]+/ { sub(/^[ \t]+/, " "); item = item $0; next }
  f && started && /^$/ { flush(); f = 0 }
  END { flush() }' "$ROOT/docs/workbench.md" | tr -d '`' | sed 's/\xc2\xb5/\xce\xbc/g')"
[ "$(printf '%s\n' "$WANT" | grep -c '^[0-9-]')" -ge 15 ] || fail "the manual's lists were not found: $WANT"
[ "$HELP" = "$WANT" ] || fail "the help is not the manual's lists: $(diff <(printf '%s\n' "$WANT") <(printf '%s\n' "$HELP"))"
case "$HELP" in *bash*|*scripts/*) fail "the help holds a shell command" ;; esac
xdotool key Return
probe wait-gone "$HOWTO" 15000 || fail "the help stayed"

# ---- saving is saving measurements ----
# The exported CSV cannot be opened again: the measurements are still
# unsaved. Ctrl+S knows no file for them yet, so it asks where.
expect_state unsaved=1
save_with_key ctrl+s "Save measurements" "$WORK/out/work.txt"
expect_state unsaved=0
tr -d '\r' <"$WORK/out/work.txt" | grep -q '^end [1-9][0-9]* [1-9][0-9]*$' ||
  fail "the measurements file has no end line with its counts: $(cat "$WORK/out/work.txt")"

click_close_box
wait "$HOST_PID"
rc=$?
[ "$rc" -eq 0 ] || fail "the workbench ended with $rc: $(cat "$WORK/host.out")"
HOST_PID=""
echo "real input, day to day: unread pictures named, tool status, working and last folders, maximised tool window, help and Ctrl+S checked"
echo "1 passed, 0 failed"
