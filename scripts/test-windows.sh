#!/bin/sh
# The Windows part of `make test`: the cross-built unit tests under wine,
# then the end-to-end tests under wine in a pseudo-terminal, in one wine
# session that is always ended.
# Usage: scripts/test-windows.sh WINDOWS_BUILD NATIVE_BUILD JOBS
set -eu
win=$1 native=$2 jobs=${3:-8}
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$here/$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$here/scripts/wine-session.sh" stop' EXIT
"$here/scripts/wine-session.sh" start
(cd "$here/$win" && ctest --output-on-failure -j "$jobs")
"$here/$native/tests/windows_e2e_tests"
