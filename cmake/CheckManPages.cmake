# Renders each manual page of PAGES with groff in its strictest mode; any warning or error
# fails the build, and the stamp file STAMP is written only when every page is clean.
foreach(page ${PAGES})
  execute_process(
    COMMAND ${GROFF} -man -ww -z -b -Tutf8 ${page}
    RESULT_VARIABLE rc
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    file(REMOVE ${STAMP})
    message(FATAL_ERROR "manual page ${page} does not render cleanly:\n${err}")
  endif()
endforeach()
file(WRITE ${STAMP} "ok\n")
