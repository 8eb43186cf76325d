#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest
# under Wine with a private Xvfb display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"
zarvek_prepare
cd "$ZARVEK_BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
