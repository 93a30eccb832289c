#!/bin/sh
# The Windows part of `make test`: the cross-built unit tests under wine,
# then the end-to-end tests under wine in a pseudo-terminal, once in wine's
# default locale (console code page 437) and once in a Japanese one (932),
# in one wine session that is always ended.
# Usage: scripts/test-windows.sh WINDOWS_BUILD NATIVE_BUILD JOBS
set -eu
win=$1 native=$2 jobs=${3:-8}
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$here/$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# wine takes its code pages from the locale: a Japanese and a Western one,
# built in the build tree (the system may have neither).
locales="$here/$win/locales"
mkdir -p "$locales"
for l in ja_JP de_DE; do
  [ -f "$locales/$l.UTF-8/LC_CTYPE" ] || localedef -i $l -f UTF-8 "$locales/$l.UTF-8" 2>/dev/null ||
    [ -f "$locales/$l.UTF-8/LC_CTYPE" ]
done
export KARVEL_WINE_LOCPATH="$locales"
trap '"$here/scripts/wine-session.sh" stop' EXIT
"$here/scripts/wine-session.sh" start
(cd "$here/$win" && ctest --output-on-failure -j "$jobs")
"$here/$native/tests/windows_e2e_tests"
KARVEL_WINE_LOCALE=ja_JP.UTF-8 "$here/$native/tests/windows_e2e_tests"
