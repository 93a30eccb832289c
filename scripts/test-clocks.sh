#!/usr/bin/env bash
# The end-to-end tests once more at chosen dates, hours and time zones (the
# clock moved by the preloaded tests/clock shim), and the packaging tests
# under two umasks: one line per setting, the stage fails if any run does.
#   scripts/test-clocks.sh BUILD_DIR
# JOBS (default 6) is ctest's -j. The settings run one after another: the
# end-to-end tests share the build tree's wake-alarm file. Where the Windows
# build (build-windows, its windows_e2e_tests in BUILD_DIR) and the DOS build
# (build-dos with its test tools) are there, their end-to-end tests run once
# at a moved clock as well; CLOCKS_EMULATORS=0 leaves them out. A log per
# setting stays in BUILD_DIR/test-clocks/.
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-6}
shim=$build/tests/test_clock_shim.so
[ -f "$shim" ] || { echo "test-clocks: $shim is missing: build $build first" >&2; exit 1; }
logs=$build/test-clocks
rm -rf "$logs"
mkdir -p "$logs"
# LD_PRELOAD splits its list at blanks and colons.
case $shim in
  *[[:space:]:]*)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp "$shim" "$scratch/"
    shim=$scratch/test_clock_shim.so
    ;;
esac

failed=()
number=0
# run NAME TZ WHEN UMASK COMMAND...: WHEN is a local time in TZ ("" for the
# real clock, the shim still in place), the offset taken at this moment.
run() {
  local name=$1 tz=$2 when=$3 mask=$4
  shift 4
  number=$((number + 1))
  local log=$logs/$number.log offset=0 start=$SECONDS status
  [ -n "$when" ] && offset=$(($(TZ=$tz date -d "$when" +%s) - $(date +%s)))
  {
    echo "setting: $name (TZ=$tz offset=$offset umask=$mask)"
    echo "command: $*"
  } >"$log"
  (umask "$mask" && LD_PRELOAD=$shim KARVEL_TEST_CLOCK_OFFSET=$offset TZ=$tz "$@") >>"$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    printf 'PASS  %-52s %4d s\n' "$name" $((SECONDS - start))
  else
    printf 'FAIL  %-52s %4d s  (log: %s)\n' "$name" $((SECONDS - start)) "$log"
    # ctest's list of failures, else the end of the log.
    if grep -q 'The following tests FAILED' "$log"; then
      sed -n '/The following tests FAILED/,/Errors while running/p' "$log" | grep -v 'FAILED:\|Errors while' | sed 's/^/        /'
    else
      tail -n 5 "$log" | sed 's/^/        /'
    fi
    failed+=("$name")
  fi
}

e2e() { (cd "$build" && ctest -L e2e -j "$jobs" --output-on-failure); }
packaging() { (cd "$build" && ctest -R 'debian_package|install_uninstall|man_pages|completion' -j "$jobs" --output-on-failure); }

berlin=Europe/Berlin
run "e2e at 2027-01-01 00:00:30 $berlin" $berlin "2027-01-01 00:00:30" 022 e2e
run "e2e at 2027-01-04 08:05:00 $berlin" $berlin "2027-01-04 08:05:00" 022 e2e
run "e2e at 2027-12-31 23:59:50 $berlin (the year turns)" $berlin "2027-12-31 23:59:50" 022 e2e
run "e2e at 2027-03-28 01:59:50 $berlin (summer time)" $berlin "2027-03-28 01:59:50" 022 e2e
run "e2e at 2028-02-29 12:00:00 $berlin (leap day)" $berlin "2028-02-29 12:00:00" 022 e2e
run "e2e now in Asia/Tokyo" Asia/Tokyo "" 022 e2e
run "e2e now in America/St_Johns" America/St_Johns "" 022 e2e
run "packaging under umask 002" "${TZ:-UTC}" "" 002 packaging
run "packaging under umask 077" "${TZ:-UTC}" "" 077 packaging

if [ "${CLOCKS_EMULATORS:-1}" != 0 ]; then
  win=$here/build-windows dos=$here/build-dos
  if [ -f "$win/karvel.exe" ] && [ -x "$build/tests/windows_e2e_tests" ] && command -v wine >/dev/null; then
    # A prefix of its own, so that its wineserver, which keeps time for
    # the programs' waits, starts under the shim as they do.
    wine_run() {
      local prefix
      prefix=$(mktemp -d)
      cp -a "$win/wineprefix" "$prefix/p" 2>/dev/null || true
      export WINEPREFIX=$prefix/p WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      # The locales scripts/test-windows.sh built for wine's code pages.
      [ -d "$win/locales" ] && export KARVEL_WINE_LOCPATH=$win/locales
      unset DISPLAY WAYLAND_DISPLAY
      "$here/scripts/wine-session.sh" start
      "$build/tests/windows_e2e_tests"
      local status=$?
      "$here/scripts/wine-session.sh" stop
      rm -rf "$prefix"
      return $status
    }
    run "Windows e2e at 2027-12-31 23:59:50 $berlin" $berlin "2027-12-31 23:59:50" 022 wine_run
  else
    echo "SKIP  Windows e2e at a moved clock: build-windows and windows_e2e_tests not built (make test-windows)"
  fi
  if [ -f "$dos/KARVEL.EXE" ] && [ -f "$dos/tests/SNAP.COM" ] && command -v dosbox >/dev/null; then
    run "DOS tests at 2027-12-31 23:59:50 $berlin" $berlin "2027-12-31 23:59:50" 022 "$here/tests/dos/run-dos-tests.sh" "$dos" "$build"
  else
    echo "SKIP  DOS tests at a moved clock: build-dos and its test tools not built (make test-dos)"
  fi
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "test-clocks: ${#failed[@]} setting(s) failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "test-clocks: all settings passed"
