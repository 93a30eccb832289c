#!/usr/bin/env bash
# bash completion, without bash-completion itself: options for the first
# word only, file names up to the last argument each program reads.
# Usage: completion_test.sh SOURCE_DIR
set -u
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" && touch menu.sh state.txt && mkdir logs

complete_words() {  # the candidates for the last word of the command line
  bash --norc --noprofile -c '
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _karvel 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$src/completion/karvel" "$@"
}

fail=0
while IFS='|' read -r words want; do
  # shellcheck disable=SC2086
  got=$(complete_words $words "")
  [ "${got% }" = "$want" ] || { echo "FAIL: '$words _': got '${got% }', want '$want'"; fail=1; }
done <<'CASES'
karvel|logs menu.sh state.txt
karvel menu.sh|logs menu.sh state.txt
karvel menu.sh state.txt|
karvel --check|logs menu.sh state.txt
karvel --check menu.sh|logs menu.sh state.txt
karvel --check menu.sh state.txt|
tobrin|logs menu.sh state.txt
tobrin logs/|
CASES
while IFS='|' read -r words want; do
  # shellcheck disable=SC2086
  got=$(complete_words $words)
  [ "${got% }" = "$want" ] || { echo "FAIL: '$words': got '${got% }', want '$want'"; fail=1; }
done <<'CASES'
karvel --|--check --help --version
karvel --c|--check
tobrin --|--help --version
tobrin --v|--version
karvel me|menu.sh
karvel menu.sh --h|
CASES
exit $fail
