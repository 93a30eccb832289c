# Runs first in the install: makes the folders the install puts files in,
# each one it makes given KARVEL_DIR_MODE outright, so that no umask narrows
# or widens them. The folders that were there already are left as they are:
# they are not ours.
foreach(dir IN LISTS KARVEL_INSTALL_DIRS)
  if(IS_ABSOLUTE "${dir}")
    set(path "$ENV{DESTDIR}${dir}")
  else()
    set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(missing "")
  while(NOT path STREQUAL "" AND NOT EXISTS "${path}")
    list(PREPEND missing "${path}")
    get_filename_component(parent "${path}" DIRECTORY)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  foreach(folder IN LISTS missing)
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" PERMISSIONS ${KARVEL_DIR_MODE})
  endforeach()
endforeach()
