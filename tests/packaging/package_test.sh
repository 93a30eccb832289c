#!/usr/bin/env bash
# The Debian package holds the programs, compressed man pages, examples,
# completion and the copyright file, with Debian's modes; unpacked into a
# scratch root, its karvel answers --version. With lintian present, it
# reports no error and no warning.
# Usage: package_test.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
fail=0
complain() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
deb=$tmp/out/karvel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb"; ls "$tmp/out"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/karvel ./usr/bin/tobrin ./usr/share/man/man1/karvel.1.gz ./usr/share/man/man1/tobrin.1.gz \
            ./usr/share/doc/karvel/copyright ./usr/share/doc/karvel/changelog.gz \
            ./usr/share/doc/karvel/examples/karvel-demo.sh ./usr/share/bash-completion/completions/karvel \
            ./usr/share/bash-completion/completions/tobrin; do
  grep -qxF "$path" <<<"$contents" || complain "the package lacks $path"
done

# Folders, the programs and the example scripts 0755, every other file 0644,
# all of them root's: whatever the umask of the build and the modes of the
# checkout's files.
while read -r mode owner _ _ _ path _; do
  case $mode in
    d*) want=drwxr-xr-x ;;
    l*) want=lrwxrwxrwx ;;
    *) case $path in
         ./usr/bin/* | ./usr/share/doc/karvel/examples/*.sh) want=-rwxr-xr-x ;;
         *) want=-rw-r--r-- ;;
       esac ;;
  esac
  [ "$mode" = "$want" ] || complain "$path in the package is $mode, not $want"
  [ "$owner" = root/root ] || complain "$path in the package belongs to $owner"
done < <(dpkg-deb -c "$deb")

dpkg -x "$deb" "$tmp/root"
got=$("$tmp/root/usr/bin/karvel" --version | head -1)
[ "$got" = "karvel $version" ] || complain "karvel --version from the package said: $got"
for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || complain "$page is not gzip"
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || complain "man on $page: $out"
done

if command -v lintian >/dev/null; then
  tags=$(lintian "$deb" 2>/dev/null | grep -E '^[EW]: ')
  [ -z "$tags" ] || complain "lintian: $tags"
fi
exit $fail
