#!/usr/bin/env bash
# cmake --install into a staging tree (DESTDIR and a prefix of its own) puts
# exactly the files of the uninstall list there with the usual modes, the
# installed programs answer --version, and the uninstall removes all of it
# and nothing else.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=$1 src=$2 version=$3
fail=0
complain() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage=$tmp/stage prefix=/opt/karvel

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; exit 1; }

listed=$(sed -n 's/^file //p' "$build/install-files.txt" | sort)
installed=$(cd "$stage$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$listed" = "$installed" ] || complain "installed files differ from the uninstall list:
$(diff <(echo "$listed") <(echo "$installed"))"

# The modes are the same whatever the umask of the install and the modes of
# the checkout's files: folders, programs and example scripts 0755, the rest 0644.
while read -r mode path; do
  case $path in
    */bin/* | */examples/*.sh) want=755 ;;
    *) want=644 ;;
  esac
  [ -d "$path" ] && want=755
  [ "$mode" = "$want" ] || complain "${path#"$stage"} was installed with mode $mode, not $want"
done < <(find "$stage" -mindepth 1 -printf '%m %p\n')

# Both answer on standard output, with no terminal needed.
for name in karvel tobrin; do
  got=$("$stage$prefix/bin/$name" --version </dev/null 2>"$tmp/err" | head -1)
  [ "$got" = "$name $version" ] || complain "$name --version said: $got"
  "$stage$prefix/bin/$name" --help </dev/null >"$tmp/out" 2>>"$tmp/err" || complain "$name --help: exit code $?"
  grep -q "^Usage: $name " "$tmp/out" || complain "$name --help said: $(cat "$tmp/out")"
  [ ! -s "$tmp/err" ] || complain "$name wrote to standard error: $(cat "$tmp/err")"
done
[ -x "$stage$prefix/share/doc/karvel/examples/karvel-demo.sh" ] || complain "the example script is not executable"

# Someone else's files in the same folders stay.
echo keep >"$stage$prefix/share/man/man1/other.1"
cmake -DLIST="$build/install-files.txt" -DPREFIX="$prefix" -DDESTDIR="$stage" \
  -P "$src/packaging/uninstall.cmake" >"$tmp/uninstall.log" 2>&1 || { cat "$tmp/uninstall.log"; exit 1; }
left=$(cd "$stage$prefix" && find . -type f | sed 's|^\./||')
[ "$left" = "share/man/man1/other.1" ] || complain "after uninstall: $left"
[ ! -e "$stage$prefix/share/doc/karvel" ] || complain "share/doc/karvel is still there"
exit $fail
