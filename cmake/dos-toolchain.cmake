# Cross build for MS-DOS on a 386: clang for a bare i386, no C library of
# the system's; the programs carry their own start-up and runtime
# (platform/dos/start.S, dos_runtime.cpp, in platform_console), are linked by
# ld.lld with platform/dos/dos.ld and copied out of the ELF file as flat MZ
# images. CMake's DOS platform sets `DOS`, which the build's files test.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
# The link-time optimisation's objects are LLVM bitcode: only LLVM's archiver
# indexes their symbols.
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(CMAKE_LINKER ld.lld)
set(KARVEL_DOS_OBJCOPY objcopy)
# A test program of the compiler checks could not link without the start-up.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C and C++ library headers of the 32-bit multilib (g++-multilib): only
# declarations and templates are used, the functions behind them are
# platform/dos/dos_runtime.cpp. The newest GCC version that has both its
# headers and their 32-bit part, compared as numbers (12 after 9).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir OUTPUT_VARIABLE clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
file(GLOB gcc_versions LIST_DIRECTORIES true RELATIVE /usr/include/c++ /usr/include/c++/[0-9]*)
list(SORT gcc_versions COMPARE NATURAL ORDER DESCENDING)
set(KARVEL_DOS_GCC_VERSION "")
foreach(version IN LISTS gcc_versions)
  if(EXISTS /usr/include/${multiarch}/c++/${version}/32/bits/c++config.h)
    set(KARVEL_DOS_GCC_VERSION ${version})
    break()
  endif()
endforeach()
if(NOT KARVEL_DOS_GCC_VERSION)
  message(FATAL_ERROR "no 32-bit C++ headers under /usr/include/${multiarch}/c++/N/32 (Debian: g++-multilib)")
endif()
set(cxx_headers /usr/include/c++/${KARVEL_DOS_GCC_VERSION})
# Found again at every configure, and passed as -isystem after the project's
# own folders.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_headers} /usr/include/${multiarch}/c++/${KARVEL_DOS_GCC_VERSION}/32
    ${cxx_headers}/backward ${clang_resources}/include /usr/include/${multiarch} /usr/include)

# -Oz and link-time optimisation: every byte of the image is memory that a
# wallpaper command run while the launcher waits does not get. The DOS build
# has no build type, so that none adds its own -O (nor a source its -O3).
set(CMAKE_CXX_FLAGS_INIT "-march=i386 -ffreestanding -nostdinc -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -fno-pic -fno-stack-protector -Oz -flto \
-ffunction-sections -fdata-sections -U_FORTIFY_SOURCE -D_GNU_SOURCE")
set(CMAKE_ASM_FLAGS_INIT "-march=i386")

# The image: linked at the addresses dos.ld gives (a map beside it), then the
# loaded part copied out of the ELF file, MZ header first.
set(KARVEL_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/dos.ld)
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --gc-sections -T ${KARVEL_DOS_LINKER_SCRIPT} -nostdlib -static <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.elf -Map <TARGET>.map"
    "${KARVEL_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
