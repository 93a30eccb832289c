#!/bin/sh
# The DOS programs in DOSBox: one batch file runs every case and leaves its
# output and exit code in files, which are then compared here.
#   tests/dos/run-dos-tests.sh BUILD_DOS_DIR
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$build/TOBRIN.EXE" "$build/KARVEL.EXE" "$build/FILETEST.EXE" "$work/"
cp "$src/examples/capture.log" "$work/CAPTURE.LOG"
mkdir "$work/LOGS"
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The batch lines that note the exit code of the command before them as
# CODE_<name>.TXT (0, 1, 2, 255 or "other").
note_code() {
  printf 'if errorlevel 255 goto %s_255\r\nif errorlevel 3 goto %s_x\r\nif errorlevel 2 goto %s_2\r\nif errorlevel 1 goto %s_1\r\necho 0 >C_%s.TXT\r\ngoto %s_end\r\n' "$1" "$1" "$1" "$1" "$1" "$1"
  for c in 255 2 1; do printf ':%s_%s\r\necho %s >C_%s.TXT\r\ngoto %s_end\r\n' "$1" "$c" "$c" "$1" "$1"; done
  printf ':%s_x\r\necho other >C_%s.TXT\r\n:%s_end\r\n' "$1" "$1" "$1"
}
code_of() { tr -d ' \r\n' <"$work/C_$1.TXT" 2>/dev/null || echo none; }
# The digest without its first line's time stamp ("12/20 08:15 ").
unstamped() { sed '1s/^[0-9]*\/[0-9]* [0-9]*:[0-9]* //' "$1"; }

{
  printf '@echo off\r\n'
  printf 'TOBRIN.EXE CAPTURE.LOG >D_LOG.TXT\r\n'; note_code LOG
  printf 'TOBRIN.EXE LOGS\\ >D_DIR.TXT\r\n'; note_code DIR
  printf 'TOBRIN.EXE >D_NONE.TXT\r\n'; note_code NONE
  printf 'TOBRIN.EXE NOSUCH.LOG >D_MISS.TXT\r\n'; note_code MISS
  printf 'KARVEL.EXE >K_USAGE.TXT\r\n'; note_code KUSAGE
  printf 'KARVEL.EXE NOSUCH.INI >K_MISS.TXT\r\n'; note_code KMISS
  printf 'mkdir FILES\r\ncd FILES\r\n..\\FILETEST.EXE >..\\FILES.TXT\r\ncd ..\r\n'; note_code FILES
} >"$work/T.BAT"
# Today's log for the folder form, named as DOS will name it.
cp "$src/examples/capture.log" "$work/LOGS/#$(date +%m%d).LOG"

start=$(date +%s)
"$src/scripts/dosbox-run.sh" "$work" T.BAT 120
echo "DOSBox ran $(($(date +%s) - start)) s"

expected=$work/expected.txt
unstamped "$src/examples/capture.digest" >"$expected"
for case in LOG DIR; do
  if [ "$(code_of $case)" = 1 ] && unstamped "$work/D_$case.TXT" | cmp -s - "$expected" &&
     head -1 "$work/D_$case.TXT" | grep -q '^[0-9]*/[0-9][0-9] [0-9][0-9]:[0-9][0-9] '; then
    pass "TOBRIN.EXE digest ($case) is the POSIX digest, exit 1"
  else
    fail "TOBRIN.EXE digest ($case): exit $(code_of $case)"; unstamped "$work/D_$case.TXT" | diff - "$expected" | head -5 || true
  fi
done
if [ "$(code_of NONE)" = 255 ] && printf 'Tobrin Ver 1.1\n' | cmp -s - "$(dirname "$work/D_NONE.TXT")/D_NONE.TXT" 2>/dev/null; then
  pass "TOBRIN.EXE without an argument: exit 255"
elif [ "$(code_of NONE)" = 255 ] && head -1 "$work/D_NONE.TXT" | grep -q '^Tobrin Ver'; then
  pass "TOBRIN.EXE without an argument: banner, exit 255"
else
  fail "TOBRIN.EXE without an argument: exit $(code_of NONE)"
fi
if [ "$(code_of MISS)" = 0 ]; then pass "TOBRIN.EXE with a missing log: exit 0"; else fail "TOBRIN.EXE with a missing log: exit $(code_of MISS)"; fi
if [ "$(code_of KUSAGE)" = 255 ] && head -1 "$work/K_USAGE.TXT" | grep -q '^Karvel Ver'; then
  pass "KARVEL.EXE without an argument: usage, exit 255"
else
  fail "KARVEL.EXE without an argument: exit $(code_of KUSAGE)"
fi
if [ "$(code_of KMISS)" = 255 ] && grep -q '^NOSUCH.INI' "$work/K_MISS.TXT"; then
  pass "KARVEL.EXE with a missing menu file: message, exit 255"
else
  fail "KARVEL.EXE with a missing menu file: exit $(code_of KMISS)"
fi
# The file steps' own cases, one line each.
if [ -f "$work/FILES.TXT" ]; then
  tr -d '\r' <"$work/FILES.TXT" | sed 's/^/  FILETEST.EXE /'
  failures=$((failures + $(grep -c '^FAIL' "$work/FILES.TXT" || true)))
fi
if [ "$(code_of FILES)" = 0 ] && grep -q '^PASS' "$work/FILES.TXT"; then pass "FILETEST.EXE: exit 0"; else fail "FILETEST.EXE: exit $(code_of FILES)"; fi
[ "$failures" -eq 0 ] || { echo "$failures DOS test(s) failed"; exit 1; }
echo "All DOS tests passed"
