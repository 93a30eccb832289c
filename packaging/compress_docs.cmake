# Runs inside CPack on the staged tree, to finish it as Debian's own tools
# would: programs without the sections nobody reads (.comment, .note), man
# pages and the changelog compressed with gzip -9n (no name, no time stamp).
file(GLOB staged_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_KARVEL_BINDIR}/*")
foreach(program IN LISTS staged_programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()
file(GLOB_RECURSE staged_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_KARVEL_MAN1DIR}/*.1")
foreach(page IN LISTS staged_pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
file(GLOB staged_docdirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_KARVEL_DOCDIR}")
foreach(docdir IN LISTS staged_docdirs)
  execute_process(COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${CPACK_KARVEL_CHANGELOG}" "${docdir}/changelog.gz"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of the changelog failed")
  endif()
  # Made by the shell's redirection, so with the umask's mode.
  file(CHMOD "${docdir}/changelog.gz" PERMISSIONS ${CPACK_KARVEL_FILE_MODE})
endforeach()
# The package's own word on what lintian would otherwise flag; only in the
# package, since an install under /usr/local has no lintian to tell.
file(GLOB staged_roots LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_KARVEL_BINDIR}")
foreach(bindir IN LISTS staged_roots)
  get_filename_component(root "${bindir}/.." ABSOLUTE)
  # CPack makes the folders of the prefix itself, with the umask's mode.
  get_filename_component(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ABSOLUTE)
  set(folder "${root}")
  cmake_path(IS_PREFIX staging "${folder}" inside)
  while(inside AND NOT folder STREQUAL staging)
    file(CHMOD "${folder}" PERMISSIONS ${CPACK_KARVEL_DIR_MODE})
    get_filename_component(folder "${folder}" DIRECTORY)
    cmake_path(IS_PREFIX staging "${folder}" inside)
  endwhile()
  # The folders take the umask's mode, the copy the checkout's.
  file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
  file(CHMOD "${root}/share/lintian" "${root}/share/lintian/overrides" PERMISSIONS ${CPACK_KARVEL_DIR_MODE})
  file(COPY_FILE "${CPACK_KARVEL_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/karvel")
  file(CHMOD "${root}/share/lintian/overrides/karvel" PERMISSIONS ${CPACK_KARVEL_FILE_MODE})
endforeach()
