# The DOS programs, built with clang for a bare i386 and linked with lld and
# dos.ld into flat MZ images: build-dos/KARVEL.EXE and build-dos/TOBRIN.EXE.
# Included by the top Makefile; the same sources as every other build, the
# DOS platform from platform/dos/ and the rest of platform/ as it stands.
DOS_BUILD := build-dos
DOS_CXX ?= clang++
DOS_LD ?= ld.lld
DOS_OBJCOPY ?= objcopy
DOS_GCC_VERSION := $(notdir $(lastword $(sort $(wildcard /usr/include/c++/[0-9]*))))
DOS_CLANG_INCLUDE := $(shell $(DOS_CXX) -print-resource-dir 2>/dev/null)/include
DOS_MULTIARCH := $(shell gcc -print-multiarch 2>/dev/null)
# The C and C++ library headers of the 32-bit multilib: only declarations and
# templates are used; the functions behind them are platform/dos/dos_runtime.cpp.
DOS_INCLUDES := -nostdinc -isystem /usr/include/c++/$(DOS_GCC_VERSION) \
  -isystem /usr/include/$(DOS_MULTIARCH)/c++/$(DOS_GCC_VERSION)/32 \
  -isystem /usr/include/c++/$(DOS_GCC_VERSION)/backward -isystem $(DOS_CLANG_INCLUDE) \
  -isystem /usr/include/$(DOS_MULTIARCH) -isystem /usr/include -I.
# Expanded into the flags below, so it comes first.
DOS_VERSION := $(shell grep -o 'karvel_tools VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
# -Oz and link-time optimisation: every byte of the image is memory that a
# wallpaper command run while the launcher waits does not get.
DOS_CXXFLAGS := --target=i386-unknown-none -march=i386 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti \
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -fno-pic -fno-stack-protector \
  -Oz -flto -ffunction-sections -fdata-sections -Wall -Wextra -U_FORTIFY_SOURCE -D_GNU_SOURCE \
  -DKARVEL_VERSION='"$(DOS_VERSION)"' $(DOS_INCLUDES)
DOS_LDFLAGS := -m elf_i386 --gc-sections -T platform/dos/dos.ld -nostdlib -static

DOS_RUNTIME := platform/dos/start.S platform/dos/dos_runtime.cpp platform/dos/dos_cstring.cpp platform/dos/dos_services.cpp \
  platform/dos/dos_console_out.cpp platform/dos/dos_local_time.cpp platform/dos/dos_stubs.cpp
DOS_KARVEL_SRC := launcher/core/dos_main.cpp platform/dos/dos_platform.cpp platform/dos/dos_file_replace.cpp \
  platform/dos/dos_input_file.cpp platform/dos/dos_plain_io.cpp \
  $(wildcard launcher/state/*.cpp launcher/screen/*.cpp launcher/timers/*.cpp) \
  $(filter-out launcher/core/%main.cpp,$(wildcard launcher/core/*.cpp)) \
  platform/console_out.cpp platform/text_encoding.cpp platform/cp932_unicode.cpp platform/cell_grid.cpp \
  platform/cluster_codes.cpp platform/no_grapheme_library.cpp
DOS_TOBRIN_SRC := digest/main.cpp $(filter-out digest/main.cpp digest/windows_main.cpp,$(wildcard digest/*.cpp)) platform/dos/dos_input_file.cpp \
  platform/dos/no_standard_descriptor_fill.cpp \
  platform/console_out.cpp platform/cp932_unicode.cpp platform/text_encoding.cpp platform/cluster_codes.cpp \
  platform/no_grapheme_library.cpp textscan/text_reader.cpp textscan/mapping_span_scan.cpp textscan/line_scan.cpp textscan/generic_line_scan.cpp

# The DOS screen shows Shift-JIS itself: the double-byte tables of the
# Unicode conversions (some 60 KB) stay out of the image.
$(DOS_BUILD)/obj/platform/cp932_unicode.cpp.o: DOS_CXXFLAGS += -DKARVEL_NO_DOUBLE_BYTE_TABLES

dos_obj = $(patsubst %,$(DOS_BUILD)/obj/%.o,$(1))
DOS_KARVEL_OBJ := $(call dos_obj,$(DOS_RUNTIME) $(DOS_KARVEL_SRC))
DOS_TOBRIN_OBJ := $(call dos_obj,$(DOS_RUNTIME) $(DOS_TOBRIN_SRC))

$(DOS_BUILD)/obj/%.cpp.o: %.cpp
	@mkdir -p $(dir $@)
	$(DOS_CXX) $(DOS_CXXFLAGS) -MMD -MP -c $< -o $@
$(DOS_BUILD)/obj/%.S.o: %.S
	@mkdir -p $(dir $@)
	$(DOS_CXX) --target=i386-unknown-none -march=i386 -c $< -o $@

$(DOS_BUILD)/karvel.elf: $(DOS_KARVEL_OBJ) platform/dos/dos.ld
	$(DOS_LD) $(DOS_LDFLAGS) $(DOS_KARVEL_OBJ) -o $@ -Map $(@:.elf=.map)
$(DOS_BUILD)/tobrin.elf: $(DOS_TOBRIN_OBJ) platform/dos/dos.ld
	$(DOS_LD) $(DOS_LDFLAGS) $(DOS_TOBRIN_OBJ) -o $@ -Map $(@:.elf=.map)
$(DOS_BUILD)/KARVEL.EXE: $(DOS_BUILD)/karvel.elf
	$(DOS_OBJCOPY) -O binary $< $@
$(DOS_BUILD)/TOBRIN.EXE: $(DOS_BUILD)/tobrin.elf
	$(DOS_OBJCOPY) -O binary $< $@

-include $(shell find $(DOS_BUILD)/obj -name '*.d' 2>/dev/null)

# The folder to copy to a DOS machine: both programs and the demo's files
# under 8.3 names.
DOS_DEMO_FILES := $(DOS_BUILD)/KDEMO.BAT $(DOS_BUILD)/KINFO.TXT $(DOS_BUILD)/KSTATE.TXT $(DOS_BUILD)/CAPTURE.LOG
$(DOS_BUILD)/KDEMO.BAT: examples/KDEMO.BAT
	@mkdir -p $(DOS_BUILD)
	cp $< $@
$(DOS_BUILD)/KINFO.TXT: examples/karvel-info.txt
	@mkdir -p $(DOS_BUILD)
	cp $< $@
$(DOS_BUILD)/KSTATE.TXT: examples/karvel-state.txt
	@mkdir -p $(DOS_BUILD)
	cp $< $@
$(DOS_BUILD)/CAPTURE.LOG: examples/capture.log
	@mkdir -p $(DOS_BUILD)
	cp $< $@

# The DOS file steps' own test program, run by make test-dos.
DOS_FILES_TEST_OBJ := $(call dos_obj,$(DOS_RUNTIME) tests/dos/dos_files_test.cpp platform/dos/dos_file_replace.cpp)
$(DOS_BUILD)/filetest.elf: $(DOS_FILES_TEST_OBJ) platform/dos/dos.ld
	$(DOS_LD) $(DOS_LDFLAGS) $(DOS_FILES_TEST_OBJ) -o $@ -Map $(@:.elf=.map)
$(DOS_BUILD)/tests/FILETEST.EXE: $(DOS_BUILD)/filetest.elf
	@mkdir -p $(dir $@)
	$(DOS_OBJCOPY) -O binary $< $@
DOS_FAULT_TEST_OBJ := $(call dos_obj,$(DOS_RUNTIME) tests/dos/dos_fault_test.cpp platform/dos/dos_platform.cpp platform/dos/dos_plain_io.cpp platform/cell_grid.cpp platform/console_out.cpp platform/cp932_unicode.cpp platform/text_encoding.cpp platform/cluster_codes.cpp platform/no_grapheme_library.cpp)
$(DOS_BUILD)/faulttst.elf: $(DOS_FAULT_TEST_OBJ) platform/dos/dos.ld
	$(DOS_LD) $(DOS_LDFLAGS) $(DOS_FAULT_TEST_OBJ) -o $@ -Map $(@:.elf=.map)
$(DOS_BUILD)/tests/FAULTTST.EXE: $(DOS_BUILD)/faulttst.elf
	@mkdir -p $(dir $@)
	$(DOS_OBJCOPY) -O binary $< $@
$(DOS_BUILD)/tests/SETCLK.COM: tests/dos/setclk.S
	@mkdir -p $(DOS_BUILD)/obj $(dir $@)
	$(DOS_CXX) --target=i386-unknown-none -c $< -o $(DOS_BUILD)/obj/setclk.o
	$(DOS_LD) -m elf_i386 -Ttext=0x100 --oformat binary $(DOS_BUILD)/obj/setclk.o -o $@
$(DOS_BUILD)/tests/SNAP.COM: tests/dos/snap.S
	@mkdir -p $(DOS_BUILD)/obj $(dir $@)
	$(DOS_CXX) --target=i386-unknown-none -c $< -o $(DOS_BUILD)/obj/snap.o
	$(DOS_LD) -m elf_i386 -Ttext=0x100 --oformat binary $(DOS_BUILD)/obj/snap.o -o $@
# The test programs, apart from what a user copies.
DOS_TEST_TOOLS := $(DOS_BUILD)/tests/FILETEST.EXE $(DOS_BUILD)/tests/FAULTTST.EXE $(DOS_BUILD)/tests/SETCLK.COM \
  $(DOS_BUILD)/tests/SNAP.COM
