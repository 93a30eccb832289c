#!/usr/bin/env bash
# First frames of karvel, dialog and whiptail on the same 8-item menu.
# Usage: bench/first_frame.sh BUILD_DIR [RUNS [CPU]]
set -eu
build=$1
runs=${2:-41}
cpu=${3:-$(($(nproc) - 1))}
menu=$build/bench/first-frame-menu.bat
mkdir -p "$build/bench"
{
  printf ':KARVEL_INI\r\n{ 0}\r\n'
  for i in 1 2 3 4 5 6 7 8; do printf '[Item %d]\r\nID=%d\r\n' "$i" "$i"; done
  printf ':END_KARVEL_INI\r\n'
} > "$menu"
peer='--menu|Pick one|20|50|8'
for i in 1 2 3 4 5 6 7 8; do peer="$peer|$i|Item $i"; done
"$build/bench/first_frame" "$runs" "$cpu" "karvel=$build/karvel|$menu" "dialog=/usr/bin/dialog|$peer" \
  "whiptail=/usr/bin/whiptail|$peer"
