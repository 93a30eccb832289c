#!/usr/bin/env bash
# Every benchmark, each against its peer measured in the same run.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build}
mkdir -p "$build/bench"
python3 bench/digest_bench.py "$build"
echo
echo "Reading a 256-item menu with a timer state file, beside a plain line read:"
"$build/bench/bench_menu_read" "$build/bench"
echo
echo "First frames: karvel beside dialog and whiptail, the same 8-item menu, 41 runs each:"
bench/first_frame.sh "$build" 41
echo
echo "The real launcher to its first frame in a pty, with a state file of 10 and of 10^5 key lines:"
python3 bench/state_startup_bench.py "$build/karvel" "$build/bench"
echo
echo "Idle, bytes per key and memory: karvel beside dialog and whiptail, the same 8-item menu:"
python3 bench/tui_bench.py "$build/karvel" "$build/bench"
echo
echo "A 60-item UTF-8 menu full of emoji beside the same menu in ASCII: first frames, 41 runs each, and bytes per Down:"
python3 bench/emoji_bench.py "$build/karvel" "$build/bench" 41
