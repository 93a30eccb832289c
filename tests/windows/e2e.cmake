# The Windows programs under wine, driven from here in a pseudo-terminal.
# Built on demand (make test-windows), never part of this build's ctest.
set(KARVEL_WINDOWS_BUILD "${CMAKE_SOURCE_DIR}/build-windows" CACHE PATH "The cross build the wine tests run")
add_executable(windows_e2e_tests EXCLUDE_FROM_ALL sjis_helper.cpp posix_sjis_convert.cpp e2e/pty_session.cpp e2e/chosen_environment.cpp
               windows/e2e/karvel_wine_test.cpp)
target_include_directories(windows_e2e_tests PRIVATE ${VTERM_INCLUDE})
target_link_libraries(windows_e2e_tests PRIVATE platform_console ${VTERM_LIBRARY} util GTest::gtest GTest::gtest_main)
target_compile_definitions(windows_e2e_tests PRIVATE KARVEL_WINDOWS_BUILD="${KARVEL_WINDOWS_BUILD}"
                           KARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
