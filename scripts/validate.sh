#!/usr/bin/env bash
# The long run of the validator and the full soak:
#   bash scripts/validate.sh [--seeds N] [--steps N] [--first S] [--cycles N]
# (default 20 seeds x 50,000 steps, 1,000 soak cycles). Builds first.
# Prints every seed's calls per second, the totals, and the soak's counts.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SEEDS=20 STEPS=50000 FIRST=1 CYCLES=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) SEEDS="$2"; shift 2 ;;
    --steps) STEPS="$2"; shift 2 ;;
    --first) FIRST="$2"; shift 2 ;;
    --cycles) CYCLES="$2"; shift 2 ;;
    *) echo "validate.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
source "$ROOT/scripts/env.sh"
zarvek_prepare
cd "$ZARVEK_BUILD/bin"
status=0
"$ROOT/scripts/wine-run.sh" ./zarvek_validate.exe --seeds "$SEEDS" --steps "$STEPS" \
    --first "$FIRST" </dev/null || status=1
"$ROOT/scripts/wine-run.sh" ./zarvek_validate.exe --soak "$CYCLES" --warmup 20 \
    </dev/null || status=1
exit $status
