#!/usr/bin/env bash
# Builds everything and runs the benchmark program in the reference host.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"
zarvek_prepare
cd "$ZARVEK_BUILD/bin"
"$ROOT/scripts/wine-run.sh" ./zarvek_bench.exe </dev/null
