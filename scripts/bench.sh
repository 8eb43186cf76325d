#!/usr/bin/env bash
# Builds everything and runs the benchmark program in the reference host,
# with Xvfb, the wineserver and the program pinned to one CPU (under Wine
# every window-system call is a round trip between them; spread over
# CPUs a round trip costs several times as much and swings from run to
# run). Then the window server's requests per mouse move are counted in
# a trace of a server of its own.
#
#   bash scripts/bench.sh [--cpu N] [--dll PATH] [-- BENCH-ARGS...]
#
# --cpu picks the CPU (default: the last one, ZARVEK_BENCH_CPU);
# --dll times another build of the plug-in (a Windows or Linux path).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CPU="${ZARVEK_BENCH_CPU:-$(($(nproc) - 1))}"
DLL=""
ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) CPU="$2"; shift 2 ;;
    --dll) DLL="$2"; shift 2 ;;
    --) shift; ARGS=("$@"); break ;;
    *) ARGS+=("$1"); shift ;;
  esac
done
source "$ROOT/scripts/env.sh"
zarvek_prepare
cd "$ZARVEK_BUILD/bin"
DLLARGS=()
[ -n "$DLL" ] && DLLARGS=(--dll "$(winepath -w "$DLL" 2>/dev/null || echo "$DLL")")

# The display and a fresh persistent server on the one CPU.
taskset -cp "$CPU" "$ZARVEK_XVFB_PID" >/dev/null
restart_server() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  taskset -c "$CPU" wineserver -p "$@"
}
restart_server
echo "bench: Xvfb, wineserver and the benchmark on CPU $CPU"
taskset -c "$CPU" "$ROOT/scripts/wine-run.sh" ./zarvek_bench.exe \
    ${DLLARGS[@]+"${DLLARGS[@]}"} ${ARGS[@]+"${ARGS[@]}"} </dev/null

# Requests per move: a server started with its trace on writes every
# request of every thread; the benchmark marks the moves of each kind
# with two global atoms, and the requests its marking thread made
# between them are counted.
TRACE="$ZARVEK_BUILD/bench-server-trace.txt"
restart_server -d1 2>"$TRACE"
taskset -c "$CPU" "$ROOT/scripts/wine-run.sh" ./zarvek_bench.exe --round-trips \
    ${DLLARGS[@]+"${DLLARGS[@]}"} </dev/null
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
echo "window server requests per mouse move (reference host, 4 panels):"
awk '
  match($0, /name=L"zarvek-rt:[a-z]+:[0-9]+:(begin|end)"/) {
    split(substr($0, RSTART + 7, RLENGTH - 8), m, ":")
    tid = $1
    if (m[4] == "begin") { kind = m[2]; moves = m[3]; n = 0; on = 1 }
    else if (on) { printf "  %-10s %6.1f  (%d requests in %d moves)\n", kind, n / moves, n, moves; on = 0 }
    next
  }
  on && $1 == tid && $2 ~ /^[a-z_]+\($/ { n++ }
' "$TRACE"
rm -f "$TRACE"
# The environment stops the display on exit; the server is gone already.
