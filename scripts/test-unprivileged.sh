#!/usr/bin/env bash
# The native suite from a copy of the checkout in a fresh folder whose path
# has a blank and Japanese in it, built and run in a Turkish locale (where
# "i" and "I" are not each other's case), as the user nobody where this
# runs as root: nothing may rest on the checkout's path, on root's rights
# or on the locale of the machine. The folder goes at the end, whatever the
# outcome.
#   scripts/test-unprivileged.sh
# JOBS (default 6): the build's and ctest's -j; CTEST_ARGS: which tests
# (default: all of them, the long ones take seconds).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-6}
ctest_args=${CTEST_ARGS:-}
locale=tr_TR.UTF-8
start=$SECONDS

# The locale, where the machine lacks it (a fresh machine).
if ! locale -a 2>/dev/null | grep -qix 'tr_TR\.utf-\?8'; then
  if [ "$(id -u)" = 0 ]; then
    echo "test-unprivileged: generating the locale $locale (localedef -i tr_TR -f UTF-8 $locale)"
    localedef -i tr_TR -f UTF-8 $locale
  else
    echo "test-unprivileged: the locale $locale is missing; as root: localedef -i tr_TR -f UTF-8 $locale" >&2
    exit 1
  fi
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
trap 'exit 130' INT TERM
src="$root/kar vel テスト"
mkdir -p "$src/build" "$root/home" "$root/tmp"
# What is checked in and what is new beside it, as the working tree has it
# (a file deleted in the tree is left out).
git -C "$here" ls-files -z -co --exclude-standard |
  tar -C "$here" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$src" -xf -
# Readable by anyone, whatever this shell's umask.
chmod -R a+rX "$root"

run_as=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$src/build" "$root/home" "$root/tmp"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  user=nobody
else
  user=$(id -un)
fi
echo "test-unprivileged: as $user in $src, LC_ALL=$locale"
status=0
env -i PATH="$PATH" HOME="$root/home" TMPDIR="$root/tmp" USER="$user" LOGNAME="$user" \
  LANG=$locale LC_ALL=$locale "${run_as[@]}" bash -c '
    set -e
    cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$1/build" -j "$2" >"$1/build/build.log" 2>&1 || { tail -n 40 "$1/build/build.log"; exit 1; }
    cd "$1/build"
    ctest --output-on-failure -j "$2" $3' _ "$src" "$jobs" "$ctest_args" || status=$?
if [ $status -eq 0 ]; then
  echo "test-unprivileged: passed in $((SECONDS - start)) s"
else
  echo "test-unprivileged: FAILED (as $user, LC_ALL=$locale, in $src) after $((SECONDS - start)) s"
fi
exit $status
