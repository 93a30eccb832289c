#!/usr/bin/env bash
# The DOS tests: each folder of tests/dos/scenarios runs its KEYS.TXT in
# DOSBox under the key-script helper KTEST.COM, and the same script on the
# in-memory platform gives the expected files; both folders must then hold
# the same files, the screen dumps the same cells.
# Usage: scripts/test-dos.sh DOS_BUILD NATIVE_BUILD [JOBS] [SCENARIO...]
# A scenario whose program has not been built is skipped, with the reason.
set -eu
dos_build=$(cd "$1" 2>/dev/null && pwd || echo "$1")
native=$(cd "$2" && pwd)
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$native/tests/dos/dos_screens
helpers=$dos_build/tests
work=$native/dos-tests
# Longest a scenario may take before it counts as hung.
limit=${DOS_TEST_SECONDS:-30}
command -v dosbox >/dev/null || { echo "test-dos: dosbox is missing (scripts/ensure-deps.sh dos)" >&2; exit 1; }
[ -x "$tool" ] || { echo "test-dos: build dos_screens in $native first" >&2; exit 1; }
[ -f "$helpers/KTEST.COM" ] || { echo "test-dos: build dos_test_programs in $dos_build first" >&2; exit 1; }

# Where a program of a scenario comes from.
program_file() {
  case $1 in
    KARVEL.EXE|TOBRIN.EXE) echo "$dos_build/$1" ;;
    PROBE.COM) echo "$helpers/$1" ;;
    *COMMAND.COM) echo "$dos_build/KARVEL.EXE" ;;  # the interpreter is DOSBox's own
    *) echo "$here/examples/$1" ;;
  esac
}

crlf() { printf '%s\r\n' "$@"; }

# Runs one scenario; prints one line, and the differences when it fails.
run_one() {
  local name=$1 src=$here/tests/dos/scenarios/$1 dir=$work/$1
  local prog
  prog=$(sed -n 's/^run[[:space:]]*\([^[:space:]]*\).*/\1/p' "$src/KEYS.TXT" | tr -d '\r' | head -n 1)
  local progfile reason
  progfile=$(program_file "$prog")
  # ";skip REASON": a scenario that shows a fault still open.
  reason=$(tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;skip[[:space:]]\+//p' | head -n 1)
  if [ -n "$reason" ] && [ -z "${DOS_TEST_UNSKIP:-}" ]; then
    echo "SKIP $name: $reason"
    return 0
  fi
  if [ ! -f "$progfile" ]; then
    echo "SKIP $name: $prog is not built (make dos)"
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir/expected" "$dir/dos" "$dir/home"
  cp -r "$src"/* "$dir/expected/"
  # ";copy FROM TO" lines bring files of the repository in (@dos/ is the DOS build).
  tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;copy[[:space:]]\+//p' | while read -r from to; do
    mkdir -p "$(dirname "$dir/expected/$to")"
    case $from in @dos/*) from=$dos_build/${from#@dos/} ;; *) from=$here/$from ;; esac
    cp "$from" "$dir/expected/$to"
  done
  rm -rf "$dir/expected/expect"
  cp -r "$dir/expected"/* "$dir/dos/"
  # ";fails stuck": the machinery's own check that a script which runs out
  # ends the run at once on both sides.
  local fails=
  grep -q '^;fails stuck' "$src/KEYS.TXT" && fails=stuck
  if ! (cd "$dir" && "$tool" expect "$dir/expected") > "$dir/expect.log" 2>&1 && [ -z "$fails" ]; then
    echo "FAIL $name: the in-memory run failed"; sed 's/^/  /' "$dir/expect.log"; return 1
  fi
  # A batch file's results have no in-memory twin: they are written down in expect/.
  [ -d "$src/expect" ] && cp "$src/expect"/* "$dir/expected/"
  cp "$helpers/KTEST.COM" "$dir/dos/"
  [ -f "$progfile" ] && cp "$progfile" "$dir/dos/"
  case $prog in KARVEL.EXE|*COMMAND.COM) cp "$dos_build/KARVEL.EXE" "$dos_build/TOBRIN.EXE" "$dir/dos/" ;; esac
  # ";batch LINE": a line of the batch file before the helper runs (SET ...).
  {
    crlf '@echo off'
    tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;batch[[:space:]]\+//p' | while IFS= read -r line; do crlf "$line"; done
    # ";stdout con": standard output stays the screen (DOSBox's shell loses a
    # redirected output after "pause > nul").
    # ";stdin FILE": standard input from a file of the scenario.
    local stdin
    stdin=$(tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;stdin[[:space:]]\+\([^[:space:]]*\).*/ < \1/p' | head -n 1)
    if grep -q '^;stdout con' "$src/KEYS.TXT"; then crlf 'cls' "KTEST KEYS.TXT$stdin"; else crlf 'cls' "KTEST KEYS.TXT$stdin > STDOUT.TXT"; fi
  } > "$dir/dos/T.BAT"
  # The machine of scripts/dosbox-run.sh: a PC with EMS, XMS and upper memory.
  crlf '[sdl]' 'fullscreen=false' 'output=surface' '[dosbox]' 'machine=svga_s3' 'memsize=16' '[cpu]' 'core=normal' \
       'cycles=max' '[mixer]' 'nosound=true' '[speaker]' 'pcspeaker=false' '[midi]' 'mpu401=none' '[dos]' 'xms=true' \
       'ems=true' 'umb=true' 'keyboardlayout=auto' > "$dir/dosbox.conf"
  local start=$SECONDS
  HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    dosbox -conf "$dir/dosbox.conf" -noconsole -c "mount c \"$dir/dos\"" -c "c:" -c "call T.BAT" -c "exit" \
    > "$dir/dosbox.log" 2>&1 &
  local pid=$! why=
  while kill -0 "$pid" 2>/dev/null; do
    if [ -f "$dir/dos/STUCK.TXT" ]; then why="the program waited for a key the script does not have"; break; fi
    if [ $((SECONDS - start)) -ge "$limit" ]; then why="no end after ${limit}s"; break; fi
    sleep 0.1
  done
  if [ -n "$why" ]; then
    kill "$pid" 2>/dev/null || true
    sleep 0.2
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  if [ -n "$fails" ]; then
    if [ -f "$dir/expected/STUCK.TXT" ] && [ -f "$dir/dos/STUCK.TXT" ]; then
      echo "ok   $name (stopped as it should, $((SECONDS - start))s)"
      return 0
    fi
    echo "FAIL $name: a script that runs out did not stop the run on both sides"
    return 1
  fi
  # ";exit N": the exit code the scenario is about, beside the comparison.
  local want got
  want=$(tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;exit[[:space:]]\+\([0-9]*\).*/\1/p' | head -n 1)
  got=$(tr -d '\r\n' < "$dir/dos/RC.TXT" 2>/dev/null || echo none)
  if [ -n "$want" ] && [ "$got" != "$want" ] && [ -z "$why" ]; then why="exit code $got, not $want"; fi
  # ";same FILE REPO_FILE": a result held to a file of the repository too.
  local file other
  while read -r file other; do
    [ -n "$file" ] || continue
    cmp -s "$dir/dos/$file" "$here/$other" || why="${why:+$why; }$file is not $other"
  done < <(tr -d '\r' < "$src/KEYS.TXT" | sed -n 's/^;same[[:space:]]\+//p')
  if "$tool" compare "$dir/expected" "$dir/dos" > "$dir/compare.log" 2>&1 && [ -z "$why" ]; then
    echo "ok   $name ($((SECONDS - start))s)"
    return 0
  fi
  echo "FAIL $name${why:+: $why}"
  sed 's/^/  /' "$dir/compare.log"
  return 1
}

mkdir -p "$work"
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for d in "$here"/tests/dos/scenarios/*/; do names+=("$(basename "$d")"); done
fi
export -f run_one program_file crlf
export here dos_build native tool helpers work limit
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" > "$work/$1.result" 2>&1 || true' _ {}
failed=0
for n in "${names[@]}"; do
  cat "$work/$n.result"
  case $(head -c 4 "$work/$n.result") in ok*|SKIP) ;; *) failed=$((failed + 1)) ;; esac
done
echo "test-dos: ${#names[@]} scenarios, $failed failed"
[ "$failed" -eq 0 ]
