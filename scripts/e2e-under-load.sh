#!/usr/bin/env bash
# The end-to-end tests repeated (20 times unless REPEAT says otherwise) with a
# busy loop on every processor beside them (HOGS to choose how many): a test
# that depends on timing fails here first.
# Usage: scripts/e2e-under-load.sh [BUILD_DIR]
set -eu
build=${1:-build}
hogs=${HOGS:-$(nproc)}
repeat=${REPEAT:-20}
jobs=${JOBS:-4}
pids=()
stop_hogs() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_hogs EXIT
for _ in $(seq "$hogs"); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done
cd "$build"
start=$(date +%s%N)
status=0
ctest -L e2e --no-tests=error --repeat "until-fail:$repeat" -j "$jobs" --output-on-failure || status=$?
end=$(date +%s%N)
echo "e2e under load: $hogs busy loops, each test up to $repeat times, -j $jobs: exit $status," \
  "$(((end - start) / 1000000)) ms"
exit $status
