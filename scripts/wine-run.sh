#!/bin/sh
# Runs a Windows program under wine with the build tree's own prefix, no X,
# no Mono or Gecko prompts: the emulator of the cross build and of its tests.
# WINEPREFIX may be given; otherwise the prefix beside this build is used.
here=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$here/build-windows/wineprefix}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
