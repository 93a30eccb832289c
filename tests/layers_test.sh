#!/usr/bin/env bash
# Holds every source file to the layer table in ARCHITECTURE.md: a quoted
# include must name a file in a folder its own folder's row allows, and an
# angle include must be a C++ standard header (no ".h") unless the row lets
# system headers in. Linking alone does not catch a header-only call that
# crosses a layer, so the rules are read from the map and checked here.
# Usage: tests/layers_test.sh SOURCE_DIR
set -u
src=${1:?source dir}
map="$src/ARCHITECTURE.md"

# Rows of the table between the "<!-- layers -->" marks: | folder or files | library | may include | system headers |
rows=$(sed -n '/<!-- layers begin -->/,/<!-- layers end -->/p' "$map" | grep '^| `')
[ -n "$rows" ] || { echo "no layer table in $map"; exit 1; }

declare -A allow sys
patterns=()
while IFS= read -r row; do
  IFS='|' read -r _ where _lib may system _ <<<"$row"
  for w in $(tr -d '`,' <<<"$where"); do
    patterns+=("$w")
    allow[$w]=$(tr -d '`,' <<<"$may" | xargs)
    sys[$w]=$(tr -d '`,' <<<"$system" | xargs)
  done
done <<<"$rows"

# The row of a file: a row naming files (with *) matches by pattern and
# wins over a folder row; a folder row matches the file's own folder only.
row_of() {
  local file=$1 dir=${1%/*}/ p
  for p in "${patterns[@]}"; do
    [[ $p == *'*'* || $p != */ ]] && [[ $file == $p ]] && { echo "$p"; return; }
  done
  for p in "${patterns[@]}"; do
    [[ $p == */ && $dir == "$p" ]] && { echo "$p"; return; }
  done
}

bad=0
checked=0
cd "$src" || exit 1
while IFS= read -r file; do
  row=$(row_of "$file")
  if [ -z "$row" ]; then
    echo "$file: its folder has no row in the layer table of ARCHITECTURE.md"
    bad=1
    continue
  fi
  checked=$((checked + 1))
  [ "${allow[$row]}" = "anything" ] && continue
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    case "$inc" in
      '"'*)
        path=${inc//\"/}
        [[ $path == */* ]] || continue  # beside the file itself
        idir=${path%/*}/
        ok=0
        for a in ${allow[$row]}; do [ "$a" = "$idir" ] && ok=1; done
        [ $ok = 1 ] || { echo "$file: includes $path, but $row may include only: ${allow[$row]}"; bad=1; }
        ;;
      '<'*)
        name=${inc//[<>]/}
        s=${sys[$row]}
        [[ $name != *.h ]] && continue  # a C++ standard header
        [ "$s" = "any" ] && continue
        ok=0
        for a in $s; do [ "$a" = "$name" ] && ok=1; done
        [ $ok = 1 ] || { echo "$file: includes the system header <$name>, which $row may not"; bad=1; }
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p' "$file")
done < <(find platform textscan launcher digest -name '*.cpp' -o -name '*.h' -o -name '*.inc' | sort)

[ $bad = 0 ] && echo "layers: $checked files follow the layer table"
exit $bad
