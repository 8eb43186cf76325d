#!/usr/bin/env bash
# Builds everything and starts the workbench (zarvek_host.exe) with the
# real plug-in on this machine's own display, for a person to use:
#   bash scripts/host.sh [OPTIONS] [IMAGE ...]
# Needs a desktop with X (DISPLAY set). Pictures are given as Linux paths;
# the workbench's own options (--layout N, --results FILE.csv, ...) may be
# given too. Windows here are managed by the desktop's window manager, in a
# Wine prefix of their own (build/wineprefix-desktop).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"
trap - EXIT
if [ -z "${DISPLAY:-}" ]; then
  echo "host: no display (DISPLAY is not set): start it from a desktop with X" >&2
  exit 1
fi
export ZARVEK_BUILD
bash "$ROOT/scripts/build.sh"
export WINEPREFIX="$ZARVEK_BUILD/wineprefix-desktop"
zarvek_init_prefix
winpath() { winepath -w "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
args=()
prev=""
for a in "$@"; do
  # Files are handed over as their Windows paths: existing ones, and the
  # files --results and --plugin name; other words go as they are.
  if [ "$prev" = --results ] || [ "$prev" = --plugin ] || [ -e "$a" ]; then
    args+=("$(winpath "$a")")
  else
    args+=("$a")
  fi
  prev="$a"
done
cd "$ZARVEK_BUILD/bin"
exec wine ./zarvek_host.exe "${args[@]}"
