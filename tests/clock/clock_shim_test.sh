#!/usr/bin/env bash
# The clock shim, preloaded: clock_shim_test.sh native|wine|dosbox SHIM PROBE
#   native  every clock reading of a program, after fork and in a signal
#           handler, moved by the offset and only the wall clock; the
#           variable unset moves nothing, a malformed one stops the program
#   wine    a Windows program's date under wine (a prefix of its own, so
#           that its wineserver starts under the shim too)
#   dosbox  the DOS date and time DOSBox takes from the host at its start
# The target is four years from the real year, noon UTC, so that it is never
# today's date whenever the test runs. Exit 77: that emulator is missing.
set -u
mode=$1 shim=$2 probe=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }
scratch=$(mktemp -d)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT
# LD_PRELOAD splits its list at blanks and colons.
case $shim in *[[:space:]:]*) cp "$shim" "$scratch/" && shim=$scratch/$(basename "$shim") ;; esac
year=$(($(date -u +%Y) + 4))
target=$(TZ=UTC date -d "$year-07-19 12:00:00" +%s)
offset=$((target - $(date +%s)))
shifted() { LD_PRELOAD=$shim KARVEL_TEST_CLOCK_OFFSET=$offset TZ=UTC "$@"; }

case $mode in
  native)
    LD_PRELOAD=$shim "$probe" 0 || fail "the variable unset moved the clock"
    LD_PRELOAD=$shim KARVEL_TEST_CLOCK_OFFSET=0 "$probe" 0 || fail "offset 0 moved the clock"
    shifted "$probe" "$offset" || fail "offset $offset"
    LD_PRELOAD=$shim KARVEL_TEST_CLOCK_OFFSET=-400000000 "$probe" -400000000 || fail "a negative offset"
    # A program of the system's, not ours.
    got=$(shifted date +%s)
    [ $((got - target)) -ge 0 ] && [ $((got - target)) -le 5 ] || fail "date +%s read $got, not about $target"
    [ "$(shifted date +%Y-%m-%d)" = "$year-07-19" ] || fail "date +%Y-%m-%d read $(shifted date +%Y-%m-%d)"
    for bad in 12x " 5" 1e3 - 99999999999999999999; do
      out=$(LD_PRELOAD=$shim KARVEL_TEST_CLOCK_OFFSET=$bad "$probe" 0 2>&1)
      [ $? = 127 ] && [[ $out == *"not a whole number"* ]] || fail "KARVEL_TEST_CLOCK_OFFSET='$bad' was taken: $out"
    done
    ;;
  wine)
    command -v wine >/dev/null || { echo "wine is missing"; exit 77; }
    export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    cleanup() { wineserver -k 2>/dev/null; rm -rf "$scratch"; }
    got=$(shifted timeout 150 wine cmd /c 'echo %DATE%' </dev/null 2>/dev/null | tr -d '\r' | tail -n 1)
    # The day and year in any order the locale puts them.
    [[ $got == *"$year"* && $got == *19* ]] || fail "wine's date is '$got', not the 19th of July $year"
    echo "wine's date: $got"
    ;;
  dosbox)
    command -v dosbox >/dev/null || { echo "dosbox is missing"; exit 77; }
    dir=$scratch/c
    mkdir "$dir"
    # INT 21h 2Ah and 2Ch (date; time) stored, the 8 bytes written to
    # standard output: mov ah,2Ah; int 21h; mov [buf],cx; mov [buf+2],dx;
    # mov ah,2Ch; int 21h; mov [buf+4],cx; mov [buf+6],dx; mov ah,40h;
    # mov bx,1; mov cx,8; mov dx,buf; int 21h; mov ax,4C00h; int 21h; buf:
    printf '\xb4\x2a\xcd\x21\x89\x0e\x2a\x01\x89\x16\x2c\x01\xb4\x2c\xcd\x21\x89\x0e\x2e\x01\x89\x16\x30\x01' >"$dir/DT.COM"
    printf '\xb4\x40\xbb\x01\x00\xb9\x08\x00\xba\x2a\x01\xcd\x21\xb8\x00\x4c\xcd\x21' >>"$dir/DT.COM"
    printf '@echo off\r\nDT.COM >DT.BIN\r\n' >"$dir/T.BAT"
    shifted "$here/scripts/dosbox-run.sh" "$dir" T.BAT 60 || fail "DOSBox did not run"
    read -r y day_month min_hour _ < <(od -An -tu2 -v "$dir/DT.BIN")
    got="$y-$((day_month >> 8))-$((day_month & 255)) $((min_hour >> 8))h"
    [ "$got" = "$year-7-19 12h" ] || fail "DOS reads $got, not $year-7-19 12h"
    echo "DOS date: $got"
    ;;
  *) fail "no such mode: $mode" ;;
esac
echo "ok: $mode"
