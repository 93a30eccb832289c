#!/bin/sh
# Builds a .COM of the DOS test programs: OUT SOURCES...
# (16-bit real-mode code from clang, one segment, no C library.)
set -eu
out=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
objs=
for src in "$@"; do
  o="$tmp/$(basename "$src").o"
  clang --target=i386-unknown-none -m16 -march=i386 -ffreestanding -fno-builtin -fno-pic -fno-stack-protector \
    -fno-asynchronous-unwind-tables -Os -Wall -Wextra -c "$src" -o "$o"
  objs="$objs $o"
done
ld.lld -m elf_i386 -T "$here/dos_com.ld" --gc-sections -o "$tmp/image.elf" $objs
objcopy -O binary "$tmp/image.elf" "$out"
