#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each, in parallel.
# Fails when any of them finds a crash, a hang or a sanitizer report.
set -u
build=$1
secs=${FUZZ_SECONDS:-60}
cd "$(dirname "$0")/.."
pids=()
names=()
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  # --check is fed what the menu file's reader is fed.
  [ "$name" = fuzz_check ] && seeds="fuzz/seeds/fuzz_menu_file"
  [ -d "$seeds" ] || seeds=""
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/" "$corpus" $seeds >"$build/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: $(grep -Eo 'Done [0-9]+ runs' "$build/${names[$i]}.log" | tail -1)"
  else
    echo "fuzz: ${names[$i]} FAILED; see $build/${names[$i]}.log"
    tail -40 "$build/${names[$i]}.log"
    status=1
  fi
done
exit $status
