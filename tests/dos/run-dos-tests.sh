#!/bin/sh
# The DOS programs in DOSBox: one batch file runs every case and leaves its
# output and exit code in files, which are then compared here. The native
# build's tobrin gives the digests that TOBRIN.EXE must match.
#   tests/dos/run-dos-tests.sh BUILD_DOS_DIR [NATIVE_BUILD_DIR]
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "${2:-$src/build}" && pwd)
[ -x "$native/tobrin" ] || { echo "no $native/tobrin: build it first (make all)"; exit 1; }
work=$(mktemp -d)
# KEEP=1 leaves the folder for a look (its name is printed).
if [ -n "${KEEP:-}" ]; then echo "work folder: $work"; else trap 'rm -rf "$work"' EXIT INT TERM; fi
cp "$build/TOBRIN.EXE" "$build/KARVEL.EXE" "$build/tests/FILETEST.EXE" "$build/tests/FAULTTST.EXE" \
  "$build/tests/SETCLK.COM" "$build/tests/SNAP.COM" "$work/"
cp "$src/examples/capture.log" "$work/CAPTURE.LOG"
mkdir "$work/LOGS"
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The batch lines that note the exit code of the command before them as
# C_<name>.TXT: one of 0 1 2 7 8 99 255, or "other".
note_code() {
  for c in 255 100 99 9 8 7 3 2 1; do printf 'if errorlevel %s goto %s_%s\r\n' "$c" "$1" "$c"; done
  printf 'echo 0 >C_%s.TXT\r\ngoto %s_end\r\n' "$1" "$1"
  for c in 255 99 8 7 2 1; do printf ':%s_%s\r\necho %s >C_%s.TXT\r\ngoto %s_end\r\n' "$1" "$c" "$c" "$1" "$1"; done
  printf ':%s_100\r\n:%s_9\r\n:%s_3\r\necho other >C_%s.TXT\r\n:%s_end\r\n' "$1" "$1" "$1" "$1" "$1"
}
code_of() { tr -d ' \r\n' <"$work/C_$1.TXT" 2>/dev/null || echo none; }
# The character bytes of a SNAP.COM dump, one line per row.
screen_text() { perl -0777 -ne 'my @b = unpack("(a2)*", substr($_, 0, 4000)); print join("", map { substr($_, 0, 1) } @b[$_*80 .. $_*80+79]), "\n" for 0 .. 24' "$1"; }
# The digest without its first line's time stamp ("12/20 08:15 ").
unstamped() { sed '1s/^[0-9]*\/[0-9]* [0-9]*:[0-9]* //' "$1"; }
# A capture log of $1 mails, in sessions of list rows and read mails (every
# third through the gateway, kanji in the subjects), each session with a
# usage time; the last one ends with a weather report and its own usage
# time, so that the header needs the whole log.
mail_log() {
  perl -e '
    my ($n, $i, $s) = (shift, 0, 0);
    my ($mail, $go, $subject) = ("\x81\x84mail", "\x81\x84go", "    \x91\xe8\x96\xbc\x81\x46");
    my $usage = "\x81\x40\x82\xb2\x97\x98\x97\x70\x8e\x9e\x8a\xd4\x82\xcd\x81\x41%02d\x8e\x9e\x8a\xd4%02d\x95\xaa\r\n";
    my $kanji = "\x89\xef\x8b\x63\x82\xcc\x82\xa8\x92\x6d\x82\xe7\x82\xb9";
    binmode STDOUT;
    print "ATDT0123456789\r\nCONNECT 9600/ARQ\r\n";
    while ($i < $n) {
      print "$mail\r\nMAIL>list\r\n No.  sender      date        subject\r\n";
      for (1 .. 25) { last if $i >= $n; printf "%4d  U%07d   12/19 21:05 B %s %d\r\n", $i % 1000, $i, $kanji, $i; $i++; }
      print "MAIL>down\r\nMAIL>read new\r\n";
      for (1 .. 25) {
        last if $i >= $n;
        if ($i % 3) {
          printf "%03d U%07d  12/19 21:05\r\n%sRe: notes of the meeting on the budget for the coming year, part %d\r\n" .
            "body text\r\naction:\r\n", $i % 1000, $i, $subject, $i;
        } else {
          printf "%03d INET GATE 12/19 23:40\r\n%s%s%s%s %d\r\nFrom: \"Sender %d\" <s%d\@example.jp>\r\naction:\r\n",
            $i % 1000, $subject, $kanji, $kanji, $kanji, $i, $i, $i;
        }
        $i++;
      }
      $s++;
      printf "MAIL>go top\r\n$usage", $s / 60 % 100, $s % 60 if $i < $n;
    }
    print "MAIL>go wurban\r\n\x8a\xd6\x93\x8c\x82\xcc\x93\x56\x8b\x43 Tokyo 12/20\r\n  fine later cloudy\r\n";
    printf "  high 12\r\n   10 20 30 10\r\n$go bye\r\n${usage}NO CARRIER\r\n", 99, 59;
  ' "$1"
}

{
  printf '@echo off\r\n'
  printf 'TOBRIN.EXE CAPTURE.LOG >D_LOG.TXT\r\n'; note_code LOG
  printf 'TOBRIN.EXE LOGS\\ >D_DIR.TXT\r\n'; note_code DIR
  printf 'TOBRIN.EXE >D_NONE.TXT\r\n'; note_code NONE
  printf 'TOBRIN.EXE NOSUCH.LOG >D_MISS.TXT\r\n'; note_code MISS
  printf 'TOBRIN.EXE M2K.LOG >D_M2K.TXT\r\n'; note_code M2K
  printf 'TOBRIN.EXE M100K.LOG >D_M100K.TXT\r\n'; note_code M100K
  printf 'KARVEL.EXE >K_USAGE.TXT\r\n'; note_code KUSAGE
  printf 'KARVEL.EXE NOSUCH.INI >K_MISS.TXT\r\n'; note_code KMISS
  printf 'KARVEL.EXE CON >K_CON.TXT\r\n'; note_code KCON
  for f in div gp ud oom; do F=$(echo $f | tr a-z A-Z); printf "FAULTTST.EXE %s >F_%s.TXT\r\n" $f $F; note_code "F$F"; done
  printf 'FAULTTST.EXE clock\r\n'; note_code CLOCK
  printf 'mkdir FILES\r\ncd FILES\r\n..\\FILETEST.EXE >..\\FILES.TXT\r\ncd ..\r\n'; note_code FILES
  printf 'call M\r\n'
  printf 'SETCLK.COM\r\nKARVEL.EXE BIG.BAT BIGSTATE.TXT\r\n'; note_code BIG
  printf 'SETCLK.COM\r\nKARVEL.EXE BIG.BAT SJSTATE.TXT\r\n'; note_code SJIS
  printf 'KARVEL.EXE --check CHKBAD.BAT >K_CHKBAD.TXT\r\n'; note_code CHKBAD
  printf 'KARVEL.EXE --check M.BAT MSTATE.TXT >K_CHKOK.TXT\r\n'; note_code CHKOK
  printf 'KARVEL.EXE --check BIG.BAT BIGSTATE.TXT >K_CHKBIG.TXT\r\n'; note_code CHKBIG
} >"$work/T.BAT"
# A whole run without keys: the clock is set to 12:00:58 and the menu's
# timer item comes at 12:01. The menu file is named as %0 names it, without
# .BAT; the wallpaper command draws the background; the state file is
# written back; the screen is kept for a look afterwards.
{
  printf '@echo off\r\nSETCLK.COM\r\nKARVEL.EXE %%0 MSTATE.TXT\r\n'; note_code WALL
  printf 'SNAP.COM\r\ngoto end\r\n:KARVEL_INI\r\nwallpaper=dir /w\r\nshadow=on\r\ninfo=INFO.TXT\r\n{ 0}\r\n[&Mail]\r\nID=1\r\n'
  printf '[&Timer]\r\nID=7\r\nSTARTTIME=12:01\r\n:END_KARVEL_INI\r\n:end\r\n'
} >"$work/M.BAT"
printf 'ID=1\r\nACCEL=F5\r\nID=7\r\nAFTER=30\r\nchange\r\n' >"$work/MSTATE.TXT"
# KARVEL --check: a menu with faults of each kind, each named on its own
# line with CR LF (so that MORE pages it), exit 1; the menu and state file
# of the run above are clean, exit 0.
printf ':KARVEL_INI\r\nwallpaer=dir\r\nshadow=on \r\n{ 0}\r\n[&Mail]\r\nID=1\r\n[&More]\r\nID=1\r\nSTARTTIME=25:00\r\n[&Sub]\r\nSUB=3\r\n' \
  >"$work/CHKBAD.BAT"
{
  printf "CHKBAD.BAT:2:1: warning: 'wallpaer=' is no keyword: the line has no effect; did you mean 'wallpaper='?\r\n"
  printf "CHKBAD.BAT:3:10: warning: trailing blank after the value of 'shadow=': the value is then not 'on', so it is off\r\n"
  printf "CHKBAD.BAT:7:3: warning: hotkey 'M' is already item 'Mail' on line 5 of this menu: this item cannot be chosen by its key\r\n"
  printf "CHKBAD.BAT:8:4: warning: duplicate ID 1: item 'Mail' on line 5 has it too\r\n"
  printf "CHKBAD.BAT:9:11: warning: 'STARTTIME=' names no time of day (hours 0-23, minutes 0-59): it never fires\r\n"
  printf "CHKBAD.BAT:11:1: error: the file ends before the line ':END_KARVEL_INI'\r\n"
  printf "CHKBAD.BAT:11:5: warning: 'SUB=3' opens menu 3, which no header line '{ 3}' defines\r\n"
} >"$work/chkbad.expected"
printf 'Info line one\r\nsecond\r\n' >"$work/INFO.TXT"
printf 'ID=1\r\nACCEL=F5\r\nID=7\r\nAFTER=30\r\n' >"$work/mstate.expected"
# A state file larger than the memory below 640 KiB (360 KB, 45,000 lines
# that supersede one another): its store holds only the lines still in
# force, its lines take effect (the start time is its own) and the file is
# compacted to them, as on POSIX.
printf ':KARVEL_INI\r\n{ 0}\r\n[&Mail]\r\nID=1\r\n[&Timer]\r\nID=7\r\n:END_KARVEL_INI\r\n' >"$work/BIG.BAT"
{ yes "$(printf 'ID=1\r\nACCEL=F5\r')" | head -n 45000; printf 'ID=7\r\nSTARTTIME=12:01\r\nchange\r\n'; } >"$work/BIGSTATE.TXT"
printf 'ID=1\r\nACCEL=F5\r\nID=7\r\nSTARTTIME=12:01\r\n' >"$work/bigstate.expected"
# The same in Shift-JIS (170 KB, a name in kanji on every third line): no
# more memory than the ASCII file, where holding its lines until the end of
# the file ran out of it.
{ yes "$(printf 'ID=1\r\nACCEL=F5\r\ninfo=\217\356\225\361.TXT\r')" | head -n 16800; printf 'ID=7\r\nSTARTTIME=12:01\r\nchange\r\n'; } >"$work/SJSTATE.TXT"
printf 'ID=1\r\nACCEL=F5\r\ninfo=\217\356\225\361.TXT\r\nID=7\r\nSTARTTIME=12:01\r\n' >"$work/sjstate.expected"
# Logs with more mail than the memory below 640 KiB holds (2,000 mails:
# 186 KB of log, 120 KB of digest; 100,000 mails: 9.5 MB, 6 MB): the digest
# streams its mail lines in memory that does not grow with them.
mail_log 2000 >"$work/M2K.LOG"
mail_log 100000 >"$work/M100K.LOG"
# The folder form names the log by the day the program reads: the day the
# run starts on, or the next one should midnight come first. The next day's
# log is empty, so that the digest tells which was read; the digest's first
# line tells the day the program took, which must be one the run spanned.
first_day=$(date +%F)
first=$(date -d "$first_day" +%m%d) next=$(date -d "$first_day +1 day" +%m%d)
cp "$src/examples/capture.log" "$work/LOGS/#$first.LOG"
: >"$work/LOGS/#$next.LOG"
# Midnight while the launcher waits: the clock set to five seconds before it,
# the menu's start time 0:00 must come (exit 7) and the clock shown and a
# program run after it must show the next day (the date as DOS had it before,
# from SETCLK.COM M, sets what to expect).
# Then a start time that the clock jumps over while nobody looks: the run
# starts at 12:00:58, its wallpaper command sets the clock to 23:59:55, and
# the start time 18:00 must come at the first look after (exit 7), not the
# next day.
{
  printf '@echo off\r\nSETCLK.COM M >N_DATE.TXT\r\nKARVEL.EXE NIGHT.BAT\r\n'; note_code NIGHT
  printf 'SNAP.COM\r\nTOBRIN.EXE NOSUCH.LOG >N_TOBRIN.TXT\r\n'
  printf 'SETCLK.COM >NUL\r\nKARVEL.EXE LATE.BAT\r\n'; note_code LATE
} >"$work/N.BAT"
printf ':KARVEL_INI\r\nwallpaper=SETCLK.COM M\r\n{ 0}\r\n[&Mail]\r\nID=1\r\n[&Late]\r\nID=7\r\nSTARTTIME=18:00\r\n:END_KARVEL_INI\r\n' \
  >"$work/LATE.BAT"
printf ':KARVEL_INI\r\ncurrenttimedisp=on\r\n{ 0}\r\n[&Mail]\r\nID=1\r\n[&Night]\r\nID=7\r\nSTARTTIME=0:00\r\n:END_KARVEL_INI\r\n' \
  >"$work/NIGHT.BAT"

start=$(date +%s)
"$src/scripts/dosbox-run.sh" "$work" T.BAT 180
echo "DOSBox ran $(($(date +%s) - start)) s"
last_day=$(date +%F)
mv "$work/SCREEN.BIN" "$work/WALL.BIN" 2>/dev/null || true
# A launcher that misses the start time waits on: the run is cut short, and
# its files tell.
start=$(date +%s)
"$src/scripts/dosbox-run.sh" "$work" N.BAT 40 >/dev/null 2>&1 || true
echo "DOSBox ran $(($(date +%s) - start)) s through midnight"

expected=$work/expected.txt
unstamped "$src/examples/capture.digest" >"$expected"
# The day of a digest's first line ("1/05 ..."), as MMDD.
stamp_day() { head -1 "$1" | cut -d' ' -f1 | LC_ALL=C awk -F/ 'NF == 2 { printf "%02d%s", $1, $2 }'; }
dir_day=$(stamp_day "$work/D_DIR.TXT" || true)
for case in LOG DIR; do
  if [ $case = DIR ] && [ "$dir_day" = "$next" ] && [ "$last_day" != "$first_day" ]; then
    # Midnight came first: the next day's log, which is empty.
    if [ "$(code_of DIR)" = 0 ]; then pass "TOBRIN.EXE digest (DIR) of the next day's log, after midnight, exit 0"
    else fail "TOBRIN.EXE digest (DIR) after midnight: exit $(code_of DIR)"; fi
  elif [ "$(code_of $case)" = 1 ] && unstamped "$work/D_$case.TXT" | cmp -s - "$expected" &&
     head -1 "$work/D_$case.TXT" | grep -q '^[0-9]*/[0-9][0-9] [0-9][0-9]:[0-9][0-9] ' &&
     { [ $case = LOG ] || [ "$dir_day" = "$first" ]; }; then
    pass "TOBRIN.EXE digest ($case) is the POSIX digest, exit 1"
  else
    fail "TOBRIN.EXE digest ($case): exit $(code_of $case), day ${dir_day:-none} ($first or $next)"
    unstamped "$work/D_$case.TXT" | diff - "$expected" | head -5 || true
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
# Byte for byte the native digest of the same log, its time stamp aside.
for case in M2K M100K; do
  "$native/tobrin" "$work/$case.LOG" >"$work/$case.native" || true
  unstamped "$work/$case.native" >"$work/$case.expected"
  unstamped "$work/D_$case.TXT" >"$work/$case.got" 2>/dev/null || true
  if [ "$(code_of $case)" = 1 ] && cmp -s "$work/$case.got" "$work/$case.expected"; then
    pass "TOBRIN.EXE on $case.LOG ($(wc -l <"$work/$case.expected") lines): the native digest, exit 1"
  else
    fail "TOBRIN.EXE on $case.LOG: exit $(code_of $case), $(wc -l <"$work/$case.got") lines of $(wc -l <"$work/$case.expected")"
    for end in head tail; do
      [ "$($end -n 1 "$work/$case.got")" = "$($end -n 1 "$work/$case.expected")" ] || echo "  the $end line differs"
    done
    head -c 200 "$work/D_$case.TXT" 2>/dev/null | od -c | head -3 || true
  fi
done
if [ "$(code_of KUSAGE)" = 255 ] && head -1 "$work/K_USAGE.TXT" | grep -q '^Karvel Ver'; then
  pass "KARVEL.EXE without an argument: usage, exit 255"
else
  fail "KARVEL.EXE without an argument: exit $(code_of KUSAGE)"
fi
if [ "$(code_of KCON)" = 255 ] && grep -q '^CON' "$work/K_CON.TXT"; then
  pass "KARVEL.EXE CON: a device is no menu file (no wait for the keyboard), exit 255"
else
  fail "KARVEL.EXE CON: exit $(code_of KCON)"
fi
if [ "$(code_of KMISS)" = 255 ] && grep -q '^NOSUCH.INI' "$work/K_MISS.TXT"; then
  pass "KARVEL.EXE with a missing menu file: message, exit 255"
else
  fail "KARVEL.EXE with a missing menu file: exit $(code_of KMISS)"
fi
# "プロセッサ例外で終了しました：" with the exception's number, and "メモリが足りません。".
for f in div:00h gp:0Dh ud:06h oom:; do
  name=${f%%:*} number=${f#*:} NAME=$(echo "${f%%:*}" | tr a-z A-Z)
  if [ "$name" = oom ]; then message=$(printf '\203\201\203\202\203\212\202\252\221\253\202\350\202\334\202\271\202\361\201\102')
  else message=$(printf '\203\166\203\215\203\132\203\142\203\124\227\341\212\117\202\305\217\111\227\271\202\265\202\334\202\265\202\275\201\106')$number; fi
  if [ "$(code_of "F$NAME")" = 255 ] && grep -qF "$message" "$work/F_$NAME.TXT"; then
    pass "FAULTTST.EXE $name: message and exit 255"
  else
    fail "FAULTTST.EXE $name: exit $(code_of "F$NAME")"; od -c "$work/F_$NAME.TXT" | head -3
  fi
done
if [ "$(code_of CLOCK)" = 0 ]; then pass "the BIOS clock runs on while the program stays in protected mode"
else fail "the BIOS clock stood still in protected mode: exit $(code_of CLOCK)"; fi
screen_text "$work/WALL.BIN" >"$work/screen.txt"
if [ "$(code_of WALL)" = 7 ] && cmp -s "$work/MSTATE.TXT" "$work/mstate.expected" &&
   grep -aq '^Directory of C:' "$work/screen.txt" && grep -aq "^$(printf '\204\241\204\237')" "$work/screen.txt" &&
   grep -aq 'Next Timer 12:01' "$work/screen.txt" && grep -aq "^$(printf '\204\240')Mail" "$work/screen.txt" && grep -aq 'Info line one' "$work/screen.txt"; then
  pass "KARVEL.EXE %0: the menu and its information box over the wallpaper command's output, the start time came (exit 7), the state file written back"
else
  fail "KARVEL.EXE %0 with a wallpaper command: exit $(code_of WALL)"; od -c "$work/MSTATE.TXT" | head -5
fi
if [ "$(code_of BIG)" = 7 ] && cmp -s "$work/BIGSTATE.TXT" "$work/bigstate.expected"; then
  pass "KARVEL.EXE with a state file larger than memory: its lines in effect (exit 7), the file compacted"
else
  fail "KARVEL.EXE with a state file larger than memory: exit $(code_of BIG), $(wc -c <"$work/BIGSTATE.TXT") bytes"
fi
if [ "$(code_of SJIS)" = 7 ] && cmp -s "$work/SJSTATE.TXT" "$work/sjstate.expected"; then
  pass "KARVEL.EXE with a large Shift-JIS state file: its lines in effect (exit 7), the file compacted"
else
  fail "KARVEL.EXE with a large Shift-JIS state file: exit $(code_of SJIS), $(wc -c <"$work/SJSTATE.TXT") bytes"
fi
if [ "$(code_of CHKBAD)" = 1 ] && cmp -s "$work/K_CHKBAD.TXT" "$work/chkbad.expected"; then
  pass "KARVEL.EXE --check: every fault of a menu on its line, CR LF, exit 1"
else
  fail "KARVEL.EXE --check of a faulty menu: exit $(code_of CHKBAD)"; diff "$work/K_CHKBAD.TXT" "$work/chkbad.expected" | head -10 || true
fi
if [ "$(code_of CHKBIG)" = 0 ] && [ ! -s "$work/K_CHKBIG.TXT" ]; then
  pass "KARVEL.EXE --check of a state file of 90,000 lines, within DOS's memory: nothing said, exit 0"
else
  fail "KARVEL.EXE --check of a state file of 90,000 lines: exit $(code_of CHKBIG)"; head -3 "$work/K_CHKBIG.TXT"
fi
if [ "$(code_of CHKOK)" = 0 ] && [ ! -s "$work/K_CHKOK.TXT" ]; then
  pass "KARVEL.EXE --check: a clean menu and state file: nothing said, exit 0"
else
  fail "KARVEL.EXE --check of a clean menu: exit $(code_of CHKOK)"; head -3 "$work/K_CHKOK.TXT"
fi
night=$(tr -d '\r\n' <"$work/N_DATE.TXT" 2>/dev/null || true)
morning=$(date -d "$night +1 day" +%-m/%d 2>/dev/null || echo none)
screen_text "$work/SCREEN.BIN" >"$work/night.txt" 2>/dev/null || true
if [ "$(code_of NIGHT)" = 7 ] && head -1 "$work/night.txt" | grep -qF "$(printf '%5s  0:00:0' "$morning")" &&
   head -1 "$work/N_TOBRIN.TXT" | grep -q "^$morning 00:00 "; then
  pass "KARVEL.EXE at midnight: the start time 0:00 came (exit 7), the clock went on to $morning 0:00"
else
  fail "KARVEL.EXE at midnight (from $night): exit $(code_of NIGHT), clock '$(head -1 "$work/night.txt" 2>/dev/null | cut -c66-)'"
fi
if [ "$(code_of LATE)" = 7 ]; then
  pass "KARVEL.EXE: a start time the clock jumped over comes at the first look after (exit 7)"
else
  fail "KARVEL.EXE: a start time the clock jumped over: exit $(code_of LATE)"
fi
# The file steps' own cases, one line each.
if [ -f "$work/FILES.TXT" ]; then
  tr -d '\r' <"$work/FILES.TXT" | sed 's/^/  FILETEST.EXE /'
  failures=$((failures + $(grep -c '^FAIL' "$work/FILES.TXT" || true)))
fi
if [ "$(code_of FILES)" = 0 ] && grep -q '^PASS' "$work/FILES.TXT"; then pass "FILETEST.EXE: exit 0"; else fail "FILETEST.EXE: exit $(code_of FILES)"; fi
[ "$failures" -eq 0 ] || { echo "$failures DOS test(s) failed"; exit 1; }
echo "All DOS tests passed"
