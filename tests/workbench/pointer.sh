# Sourced by the scripts that drive the workbench with the real pointer
# and keyboard (tests/workbench/real_input.sh, scripts/screenshot.sh).
# They run in the folder of the built programs, set ROOT (the checkout),
# WORK (a folder for scratch files) and HOST_PID (the workbench, once
# started), and define fail MESSAGE, which ends the caller.
# shellcheck shell=bash

TOOL="距離・角度計測"
# shellcheck disable=SC2034  # used by the callers
MAIN="Zarvek workbench"

win() { winepath -w "$1"; }
probe() { "$ROOT/scripts/wine-run.sh" ./wb_probe.exe "$@" </dev/null | tr -d '\r'; }
centre() { read -r l t r b && echo $(((l + r) / 2)) $(((t + b) / 2)); }
# Waits (bounded) until the workbench's state line holds every word given.
expect_state() {
  local what
  for what in "$@"; do
    probe wait-state "$what" 15000 >"$WORK/state.txt" ||
      fail "state never showed $what: $(cat "$WORK/state.txt")"
  done
}
# Clicks the middle of a control of a top-level window (default: the
# tool window).
click_control() {
  local at
  at="$(probe control "$1" "$2" | centre)" || fail "no control $2 in $1"
  [ -n "$at" ] || fail "control $2 of $1 not found"
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}
click_tool() { click_control "$TOOL" "$1"; }
# Clicks the main window's close box and waits (bounded) for the program
# to end; the caller collects its exit code with wait.
click_close_box() {
  local at
  at="$(probe closebox)" || fail "no close box found"
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  for _ in $(seq 1 300); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$HOST_PID" 2>/dev/null && fail "the workbench did not end after its close box"
  return 0
}
