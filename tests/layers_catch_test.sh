#!/usr/bin/env bash
# The layer check itself: a copy of the layer table over a tiny tree in
# which the screen layer calls into the timers must fail, and the same tree
# without that include must pass.
set -eu
src=${1:?source dir}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tests" "$tmp/platform" "$tmp/textscan" "$tmp/digest" "$tmp/launcher/screen" "$tmp/launcher/timers"
cp "$src/ARCHITECTURE.md" "$src/tests/layers_test.sh" "$tmp/"
printf '#include "launcher/timers/schedule.h"\n#include <string>\n' > "$tmp/launcher/screen/clock.cpp"
printf '#include "platform/platform.h"\n' > "$tmp/launcher/timers/schedule.h"
if bash "$tmp/layers_test.sh" "$tmp" > "$tmp/out"; then
  echo "the screen layer including the timers' header was not caught"; exit 1
fi
grep -q 'clock.cpp: includes launcher/timers/schedule.h' "$tmp/out"
printf '#include <unistd.h>\n' > "$tmp/launcher/screen/clock.cpp"
if bash "$tmp/layers_test.sh" "$tmp" > "$tmp/out"; then
  echo "a system header above the platform was not caught"; exit 1
fi
printf '#include "launcher/state/context.h"\n#include <cstdint>\n' > "$tmp/launcher/screen/clock.cpp"
bash "$tmp/layers_test.sh" "$tmp"
