#!/bin/sh
# A menu of its own: the launcher reads the block after "exit" below, shows
# it, and ends with the chosen item's number; this script runs the item and
# starts the launcher again. Run it from anywhere: `make demo` does.
here=$(cd "$(dirname "$0")" && pwd)
self=$here/$(basename "$0")
# Beside a build tree, the programs built there; installed, those on the PATH.
built=
[ -x "$here/../build/karvel" ] && built=$here/../build/
KARVEL=${KARVEL:-${built}karvel}
TOBRIN=${TOBRIN:-${built}tobrin}
STATE=${STATE:-$here/../build/demo-state.txt}
cd "$here" || exit 255
clear  # the launcher itself never clears: its background covers all but the last column

pause() {
  printf '\n-- Enter: back to the menu --'
  read -r _ < /dev/tty
}

while :; do
  "$KARVEL" "$self" "$STATE"
  code=$?
  case $code in
    0)   echo "Bye."; exit 0 ;;
    1)   clear; "$TOBRIN" capture.log; pause ;;
    2)   clear; df -h .; pause ;;
    3)   clear; date; echo; cal 2>/dev/null; pause ;;
    4)   clear; uname -a; echo; uptime; pause ;;
    5)   clear; ps -e -o pid,comm | head -20; pause ;;
    6)   clear; echo "Backup: the real run (the check mark is off)."; pause ;;
    7)   clear; echo "Backup: a dry run only (CHECK=on+1 adds 1 to the item's number)."; pause ;;
    8)   clear; echo "The timed item came due, so the launcher chose it by itself."; sleep 2 ;;
    99)  echo "Bye."; exit 0 ;;
    255) echo "karvel failed (exit code 255)."; exit 255 ;;
    *)   echo "No action for exit code $code."; exit "$code" ;;  # 127: the launcher cannot be started
  esac
done
exit 0

:KARVEL_INI
locate=4,3
shadow=on
currenttimedisp=on
escape2top=off
exitprompt=on
wallpaper="karvel・・・・\n"
attr_wall=08
attr_cursor=1f
attr_infotxt=0b
info=karvel-info.txt
{ 0}
[&Mail digest (tobrin)]
ID=1
ACCEL=F2
[&Disk usage]
ID=2
[&Calendar]
ID=3
[&Tools]
SUB=1
[---]
[&Backup]
ID=6
CHECK=on+1
[&Quit]
ID=99
{ 1}
[&System info]
ID=4
[&Processes]
ID=5
[---]
[タイマー(&W)]
ID=8
AFTER=3
:END_KARVEL_INI
