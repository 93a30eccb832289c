# The Windows download: both programs stripped, each with a version resource
# and a manifest, and the target package_windows, which makes
# karvel-VERSION-win64.zip in the build tree.
enable_language(RC)
set(KARVEL_WINDOWS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/windows)
foreach(KARVEL_RC_PROGRAM karvel tobrin)
  if(KARVEL_RC_PROGRAM STREQUAL karvel)
    set(KARVEL_RC_DESCRIPTION "Menu launcher for batch files")
  else()
    set(KARVEL_RC_DESCRIPTION "Capture log digest")
  endif()
  set(KARVEL_RC_MANIFEST ${CMAKE_BINARY_DIR}/${KARVEL_RC_PROGRAM}.manifest)
  configure_file(${KARVEL_WINDOWS_PACKAGING}/program.manifest.in ${KARVEL_RC_MANIFEST} @ONLY)
  configure_file(${KARVEL_WINDOWS_PACKAGING}/program.rc.in ${CMAKE_BINARY_DIR}/${KARVEL_RC_PROGRAM}.rc @ONLY)
  target_sources(${KARVEL_RC_PROGRAM} PRIVATE ${CMAKE_BINARY_DIR}/${KARVEL_RC_PROGRAM}.rc)
  # No debug data in what a user downloads.
  target_link_options(${KARVEL_RC_PROGRAM} PRIVATE -s)
endforeach()

set(KARVEL_WINDOWS_ZIP karvel-${PROJECT_VERSION}-win64)
add_custom_target(package_windows
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${CMAKE_BINARY_DIR} -DNAME=${KARVEL_WINDOWS_ZIP}
          -DKARVEL=$<TARGET_FILE:karvel> -DTOBRIN=$<TARGET_FILE:tobrin> -P ${KARVEL_WINDOWS_PACKAGING}/make_zip.cmake
  DEPENDS karvel tobrin
  COMMENT "${KARVEL_WINDOWS_ZIP}.zip")
