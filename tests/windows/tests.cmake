# The cross build's tests, run under wine: the portable unit tests and the
# Windows platform's own. Those that need iconv, the terminal or POSIX
# files (limits, mounts, pipes) stay out.
list(FILTER TEST_SOURCES EXCLUDE REGEX "/(terminal_screen|key_decoder|digest|cp932_unicode|file_replace|state_file_pipe|input_files_bound|digest_bound|grapheme_tables)_test\\.cpp$")
file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*_test.cpp)
add_executable(unit_tests sjis_helper.cpp windows/sjis_convert.cpp store_walk_oracle.cpp ${TEST_SOURCES} ${WINDOWS_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE digest launcher platform_memory platform_terminal gtest gtest_main)
target_compile_definitions(unit_tests PRIVATE KARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           KARVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
# Symbolic links and POSIX modes have no counterpart in the state file's
# Windows rewrite, which has tests of its own. The tests are listed when
# ctest runs, inside the test run's wine session, not while building.
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                     TEST_FILTER "-WriteBack.KeepsModeLinksAndTargets")

# The launcher for the end-to-end tests under wine (whose drive Z: is the
# root): it notes the wake time it armed and that it awaits the first key in
# a folder of this build; and the helper that reads the console buffer.
add_executable(karvel_e2e ${CMAKE_SOURCE_DIR}/launcher/core/windows_main.cpp)
target_link_libraries(karvel_e2e PRIVATE launcher platform_terminal)
target_link_options(karvel_e2e PRIVATE -municode)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e-records)
target_compile_definitions(karvel_e2e PRIVATE KARVEL_TEST_RECORD_DIR="Z:${CMAKE_BINARY_DIR}/tests/e2e-records/")
add_executable(console_dump windows/console_dump.cpp)
# GCC 12's libstdc++ string concatenation trips a false -Wrestrict when
# inlined into test bodies.
target_compile_options(unit_tests PRIVATE -Wno-restrict)
