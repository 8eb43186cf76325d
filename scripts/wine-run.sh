#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's environment.
# WINEPREFIX and DISPLAY are set by scripts/env.sh (sourced by the
# test and demo commands); without them a prefix inside build/ is used.
set -e
: "${WINEPREFIX:=$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
