#!/usr/bin/env bash
# The main job: builds everything and runs the demo session through the
# real plug-in in the reference host, printing the result blocks and
# writing pictures of the panels.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"
zarvek_prepare
OUT="${ZARVEK_DEMO_OUT:-$ZARVEK_BUILD/demo}"
mkdir -p "$OUT"
cd "$ZARVEK_BUILD/bin"
"$ROOT/scripts/wine-run.sh" ./zarvek_session.exe "$(winepath -w "$ROOT/sessions/demo.zs")" \
    "$(winepath -w "$OUT")" </dev/null
echo "demo: pictures are in $OUT"
