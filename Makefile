# Two commands for a fresh machine: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
BUILD := build
ASAN := build-asan
FUZZB := build-fuzz
PREFIX ?= /usr/local
DESTDIR ?=
WIN := build-windows
DOS := build-dos

.PHONY: all demo demo-digest check test test-plain test-asan test-clocks test-unprivileged test-e2e-load test-windows windows package-windows dos test-dos fuzz bench deps clean install uninstall package

all: $(BUILD)/.configured
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/.configured:
	scripts/ensure-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	touch $@

# The example menu script in this terminal; the timer state file it uses is
# a fresh copy in the build tree, so the demo never rewrites the repository.
demo: all
	@test -t 0 -a -t 1 || { echo "make demo needs a terminal: run it from an interactive shell" >&2; exit 1; }
	cp examples/karvel-state.txt $(BUILD)/demo-state.txt
	KARVEL=$(CURDIR)/$(BUILD)/karvel TOBRIN=$(CURDIR)/$(BUILD)/tobrin STATE=$(CURDIR)/$(BUILD)/demo-state.txt \
	  sh examples/karvel-demo.sh

# The digest of the shipped example capture log.
demo-digest: all
	./$(BUILD)/tobrin examples/capture.log; test $$? -le 1

# For people changing the code: the native build and its tests, plain, without
# the long runs (label long); `make test` is the whole suite.
check: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long

# Every test, plain and under AddressSanitizer + UndefinedBehaviorSanitizer,
# the Windows build's under wine and the DOS build's in DOSBox; then the
# end-to-end tests at other dates, hours, zones and umasks, and the native
# suite as an unprivileged user from a folder with a blank and Japanese in
# its name.
test: test-plain test-asan test-windows test-dos test-clocks test-unprivileged

test-plain:
	scripts/ensure-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	touch $(BUILD)/.configured
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	scripts/ensure-deps.sh test
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The end-to-end tests with the clock moved (tests/clock) to the turns of
# the year, of summer time and a leap day, in other zones, and the packaging
# tests under umasks 002 and 077; the Windows and DOS end-to-end tests once
# at a moved clock where those builds are there (CLOCKS_EMULATORS=0: not).
test-clocks: all
	@if [ -f $(WIN)/karvel.exe ]; then cmake --build $(BUILD) -j $(JOBS) --target windows_e2e_tests; fi
	JOBS=$(JOBS) scripts/test-clocks.sh $(BUILD)

# The native suite built and run from a copy of the checkout in a folder
# with a blank and Japanese in its name, in a Turkish locale, as nobody
# where this runs as root.
test-unprivileged:
	scripts/ensure-deps.sh test
	JOBS=$(JOBS) scripts/test-unprivileged.sh

# The end-to-end tests 20 times over with every processor busy beside them
# (HOGS=n busy loops, REPEAT=n rounds).
test-e2e-load: test-plain
	scripts/e2e-under-load.sh $(BUILD)

# The Windows console programs, cross-built with mingw-w64:
# $(WIN)/karvel.exe and $(WIN)/tobrin.exe.
windows:
	scripts/ensure-deps.sh windows
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN) -j $(JOBS) --target karvel tobrin

# The download: $(WIN)/karvel-<version>-win64.zip (both programs, the demo
# batch file, the read-me for Windows, the copyright).
package-windows: windows
	cmake --build $(WIN) --target package_windows

# The unit tests cross-built and run under wine, then the end-to-end tests
# (driven from the native build) under wine in a pseudo-terminal, the
# download's demo among them.
test-windows: package-windows
	cmake --build $(WIN) -j $(JOBS)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target windows_e2e_tests
	scripts/test-windows.sh $(WIN) $(BUILD) $(JOBS)

# The DOS programs, cross-built with clang and lld (cmake/dos-toolchain.cmake):
# $(DOS)/KARVEL.EXE and $(DOS)/TOBRIN.EXE, MZ executables for 32-bit
# protected mode, and the demo's files beside them. A toolchain file only
# seeds a new cache, so once it changes the build starts from a fresh one:
# its flags take effect, and rebuild what they touch.
dos:
	scripts/ensure-deps.sh dos
	if [ cmake/dos-toolchain.cmake -nt $(DOS)/CMakeCache.txt ]; then rm -rf $(DOS)/CMakeCache.txt $(DOS)/CMakeFiles; fi
	cmake -S . -B $(DOS) -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
	cmake --build $(DOS) -j $(JOBS)

# Both programs run in DOSBox without a window, from batch files; then the
# screen scenarios of tests/dos/scenarios, each held cell by cell to the same
# key script run on the in-memory platform (the native build's dos_screens).
test-dos: dos
	cmake --build $(DOS) -j $(JOBS) --target dos_test_programs
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target dos_screens tobrin
	tests/dos/run-dos-tests.sh $(DOS) $(BUILD)
	scripts/test-dos.sh $(DOS) $(BUILD) $(JOBS)

# Each fuzz target for FUZZ_SECONDS, all at once.
fuzz:
	scripts/ensure-deps.sh test
	CC=clang CXX=clang++ cmake -S . -B $(FUZZB) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON
	cmake --build $(FUZZB) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzzers.sh $(FUZZB)

bench: all
	scripts/ensure-deps.sh bench
	bench/run.sh

# GNU style: PREFIX (default /usr/local) and DESTDIR, for a packager's staging tree.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly what `make install` with the same PREFIX and DESTDIR put there.
uninstall: $(BUILD)/.configured
	cmake -DLIST=$(BUILD)/install-files.txt -DPREFIX="$(PREFIX)" -DDESTDIR="$(DESTDIR)" -P packaging/uninstall.cmake

# $(BUILD)/karvel_<version>_amd64.deb
package: all
	scripts/ensure-deps.sh package
	cd $(BUILD) && cpack -G DEB

deps:
	scripts/ensure-deps.sh test

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZB) $(WIN) $(DOS)
