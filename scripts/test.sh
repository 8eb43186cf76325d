#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest
# under Wine with a private Xvfb display; a failure is followed by the
# names of the failed cases.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"
zarvek_prepare
cd "$ZARVEK_BUILD"
# Results of an earlier run must not stand in for a program that crashed.
rm -rf test-results
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@" || status=$?
[ "$status" -eq 0 ] || bash "$ROOT/scripts/failed-cases.sh" "$ZARVEK_BUILD"
exit "$status"
