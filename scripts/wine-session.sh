#!/bin/sh
# One wine session for a test run: the prefix in the build tree (made once,
# about 12 s), a persistent wineserver warmed up, so that each program then
# starts in a few hundredths of a second; "stop" ends that wineserver.
# Usage: scripts/wine-session.sh start|stop [prefix]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
WINEPREFIX=${2:-${WINEPREFIX:-$here/build-windows/wineprefix}}
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case ${1:-start} in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
    # A server already running for this prefix (an earlier session left
    # open) serves as well.
    wineserver -p 2>/dev/null || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
esac
