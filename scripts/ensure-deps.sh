#!/usr/bin/env bash
# Makes sure the Debian packages that the build and the tests need are here.
# As root it installs what is missing; otherwise it names the one command to run.
# Usage: scripts/ensure-deps.sh [build|test|bench|package|windows|dos]
set -eu
what=${1:-test}
need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd make || need+=(make)
have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd iconv || need+=(libc-bin)
# Grapheme clusters and their widths: utf8proc, and the Unicode data the
# table of ambiguous widths is generated from.
[ -f /usr/include/utf8proc.h ] || need+=(libutf8proc-dev)
[ -f /usr/share/unicode/EastAsianWidth.txt ] || need+=(unicode-data)
if [ "$what" != build ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  have_cmd clang++ || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || need+=(libclang-rt-dev)
  [ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
  have_cmd stty || need+=(coreutils)
  # The man pages are checked by both formatters, the package by lintian.
  have_cmd groff || need+=(groff-base)
  have_cmd mandoc || need+=(mandoc)
  have_cmd lintian || need+=(lintian)
  # A program's peak memory, measured apart from the test that starts it.
  [ -x /usr/bin/time ] || need+=(time)
fi
# The suite also runs under a Turkish locale (where [A-Z] has no I) and a
# Japanese one; their sources, to generate them from.
if [ "$what" = test ]; then
  [ -f /usr/share/i18n/locales/tr_TR ] && [ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
fi
if [ "$what" = test ] || [ "$what" = package ]; then
  have_cmd dpkg-shlibdeps || need+=(dpkg-dev)
  have_cmd strip || need+=(binutils)
  have_cmd gzip || need+=(gzip)
fi
if [ "$what" = windows ]; then
  # The posix-thread cross compilers: GoogleTest's sources build with them.
  have_cmd x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64)
  # wine64 alone gives no `wine` command.
  have_cmd wine || need+=(wine)
  [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  [ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  # The sources of a Japanese and a Western locale, for wine's code pages.
  [ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
fi
if [ "$what" = dos ] || [ "$what" = test ]; then
  # The DOS programs: clang for a bare i386 target, lld and its linker
  # script, LLVM's archiver (the libraries hold bitcode for the link-time
  # optimisation), objcopy for the flat image; the 32-bit C and C++ headers
  # come from the multilib package (headers only, nothing of it is linked);
  # dosbox runs the DOS tests headless.
  have_cmd clang++ || need+=(clang)
  have_cmd ld.lld || need+=(lld)
  have_cmd llvm-ar || need+=(llvm)
  have_cmd objcopy || need+=(binutils)
  compgen -G '/usr/include/x86_64-linux-gnu/c++/*/32/bits/c++config.h' >/dev/null || need+=(g++-multilib)
  have_cmd dosbox || need+=(dosbox)
fi
if [ "$what" = bench ]; then
  have_cmd dialog || need+=(dialog)
  have_cmd whiptail || need+=(whiptail)
  have_cmd python3 || need+=(python3)
  [ -x /usr/bin/time ] || need+=(time)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Missing packages. Run:  sudo apt-get install -y ${need[*]}" >&2
    exit 1
  fi
fi
# The locales themselves, generated once; named in /etc/locale.gen so that a
# later locale-gen keeps them. The plain suite runs without them, so only
# root is held to it.
if [ "$what" = test ]; then
  missing=()
  for name in tr_TR ja_JP; do
    locale -a 2>/dev/null | grep -qixF "$name.utf8" || missing+=("$name.UTF-8")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "Generating locales: ${missing[*]}"
      for name in "${missing[@]}"; do
        if grep -qE "^# *$name UTF-8\$" /etc/locale.gen 2>/dev/null; then
          sed -i "s/^# *$name UTF-8\$/$name UTF-8/" /etc/locale.gen
        elif ! grep -qE "^$name UTF-8\$" /etc/locale.gen 2>/dev/null; then
          echo "$name UTF-8" >>/etc/locale.gen
        fi
      done
      locale-gen --keep-existing >/dev/null
    else
      echo "Note: the locales ${missing[*]} are missing (the suite under them needs them). Run:" >&2
      echo "  sudo sh -c 'localedef -i tr_TR -f UTF-8 tr_TR.UTF-8; localedef -i ja_JP -f UTF-8 ja_JP.UTF-8'" >&2
    fi
  fi
fi
