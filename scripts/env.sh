# Sourced by the demo and test commands: a private X display, a Wine
# prefix inside the build folder and a persistent wineserver.
# Call zarvek_env_start once (or zarvek_prepare, which builds first);
# zarvek_env_stop runs on exit.

ZARVEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZARVEK_BUILD="${ZARVEK_BUILD:-$ZARVEK_ROOT/build}"
export WINEPREFIX="$ZARVEK_BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

ZARVEK_XVFB_PID=""

zarvek_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$ZARVEK_XVFB_PID" ]; then
    kill "$ZARVEK_XVFB_PID" 2>/dev/null || true
    wait "$ZARVEK_XVFB_PID" 2>/dev/null || true
    ZARVEK_XVFB_PID=""
  fi
}

# Makes the Wine prefix $WINEPREFIX once (it is kept until removed).
zarvek_init_prefix() {
  [ -f "$WINEPREFIX/.zarvek-ready" ] && return 0
  echo "env: creating Wine prefix in $WINEPREFIX (once per build folder)" >&2
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  # The tool windows ask for the Japanese UI face by name; map it to
  # the IPA Gothic face installed by the set-up.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d 'IPAPGothic' /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS PGothic' /d 'IPAPGothic' /f >/dev/null 2>&1 || true
  # Title bars are drawn in the system's dialog face, which has no
  # Japanese glyphs; link it to the same Gothic face as a fallback.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Tahoma' /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$WINEPREFIX/.zarvek-ready"
}

zarvek_env_start() {
  mkdir -p "$ZARVEK_BUILD"
  # Xvfb picks a free display itself and writes its number to fd 3.
  local dfile="$ZARVEK_BUILD/xvfb.display"
  rm -f "$dfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
      3>"$dfile" >"$ZARVEK_BUILD/xvfb.log" 2>&1 &
  ZARVEK_XVFB_PID=$!
  trap zarvek_env_stop EXIT
  local i
  for i in $(seq 1 100); do
    [ -s "$dfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$dfile")"

  zarvek_init_prefix
  # A persistent server keeps every Wine start cheap and owns no pipe of
  # ctest's: start it and warm it up before any test runs. A server left
  # over for this prefix (a run cut short) goes first, with the programs
  # it still holds on a display that is gone.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  # Without a window manager, hiding a managed window makes Wine wait
  # two seconds for a withdrawal that never comes: keep the windows of
  # the test prefix unmanaged (set on every start, so it holds whether or
  # not the server wrote the registry back last time).
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  # The suites take the decimal separator of the prefix to be "." (and
  # the grouping one ","); the test entries that run under others give
  # them back when they end, and here they are put back should one of
  # them have been cut short.
  wine reg add 'HKCU\Control Panel\International' /v sDecimal /d . /f >/dev/null 2>&1 </dev/null || true
  wine reg add 'HKCU\Control Panel\International' /v sThousand /d , /f >/dev/null 2>&1 </dev/null || true
  # A crashing test program must fail its test, not wait for somebody to
  # close the crash dialog: the debugger writes its report and goes.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null || true
}

# What every command does first: builds everything into $ZARVEK_BUILD,
# then starts the display and the server.
zarvek_prepare() {
  export ZARVEK_BUILD
  bash "$ZARVEK_ROOT/scripts/build.sh"
  zarvek_env_start
}
