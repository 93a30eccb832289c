# The folder to copy to a DOS machine: beside both programs, the demo's
# files under 8.3 names.
set(KARVEL_DOS_DEMO_FILES KDEMO.BAT:KDEMO.BAT karvel-info.txt:KINFO.TXT karvel-state.txt:KSTATE.TXT
    capture.log:CAPTURE.LOG)
set(demo_outputs "")
foreach(pair IN LISTS KARVEL_DOS_DEMO_FILES)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/${from} ${CMAKE_BINARY_DIR}/${to}
                     DEPENDS ${CMAKE_SOURCE_DIR}/examples/${from})
  list(APPEND demo_outputs ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_target(dos_demo_files ALL DEPENDS ${demo_outputs})
