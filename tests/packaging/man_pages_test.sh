#!/usr/bin/env bash
# The man pages render without a warning in both formatters and in man
# itself, and karvel.1 names every key the readers know and every
# environment variable the programs read.
# Usage: man_pages_test.sh SOURCE_DIR
set -u
# Byte-wise matching: in some locales [A-Z] leaves out I, or [a-z] i.
export LC_ALL=C
src=$1
fail=0
complain() { echo "FAIL: $*"; fail=1; }

for page in "$src"/man/karvel.1 "$src"/man/tobrin.1; do
  # From standard input: tbl writes the file's name into the text it
  # passes on, and troff warns on any byte of it outside ASCII.
  out=$(groff -ww -z -Tutf8 -t -man <"$page" 2>&1) || complain "groff failed on $page"
  [ -z "$out" ] || complain "groff on $page: $out"
  if command -v mandoc >/dev/null; then
    out=$(mandoc -T lint -W warning "$page" 2>&1) || complain "mandoc on $page: $out"
  fi
  # At the widths a terminal and lintian (120) render it: where a table's
  # text block falls on a page depends on the width.
  for width in 80 120; do
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=$width man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || complain "man on $page at $width columns: $out"
  done
done

# The keys as the readers spell them, and what the programs look up.
keys=$(cat "$src"/launcher/core/settings.cpp "$src"/launcher/core/menu_file.cpp "$src"/launcher/timers/item_keys.cpp |
       grep -aoE '\{"[a-z_0-9]+=",|"[A-Z]+="[,}]|begins_any_case\(line, "[A-Za-z]+="\)|same_any_case\(line, "[a-z]+"\)' |
       grep -oE '"[^"]+"' | tr -d '"' | sort -u)
[ "$(echo "$keys" | wc -l)" -ge 20 ] || complain "found only these keys in the readers: $keys"
# The Windows console's own variables (the command interpreter's) are its
# section's business, not a setting of the launcher.
names=$(grep -rhoE --exclude='windows_*' 'getenv\("[A-Z_]+"\)' "$src"/platform "$src"/launcher "$src"/digest |
        grep -oE '"[^"]+"' | tr -d '"' | sort -u)
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$src"/man/karvel.1 2>/dev/null)
for word in $keys $names; do
  grep -qF -- "$word" <<<"$text" || complain "karvel.1 does not mention $word"
done
# One table of the user's variables, the same names in the manual page, the
# README and the Windows read-me.
for doc in "$src/README.md" "$src/packaging/windows/README-Windows.txt"; do
  for word in KARVEL_CURSOR ACCESSIBLE KARVEL_PLAIN NO_COLOR KARVEL_COLORS KARVEL_MOUSE KARVEL_AMBIGUOUS KARVEL_LOG \
              KARVEL_RESULT_FD LC_ALL LC_MESSAGES LANG; do
    grep -qF -- "$word" "$doc" || complain "$doc does not mention $word"
    grep -qF -- "$word" <<<"$text" || complain "karvel.1 does not mention $word"
  done
done
exit $fail
