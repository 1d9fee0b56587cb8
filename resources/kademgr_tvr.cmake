# KADEMGR.TVR, the manager's resource file, compiled from kademgr.txt by tools/tvrc into the
# binaries' folder; rebuilt when the source or the compiler changes.
set(KADEMGR_TVR ${CMAKE_BINARY_DIR}/bin/KADEMGR.TVR)
add_custom_command(
  OUTPUT ${KADEMGR_TVR}
  COMMAND tvrc ${CMAKE_CURRENT_SOURCE_DIR}/kademgr.txt ${KADEMGR_TVR}
  DEPENDS tvrc ${CMAKE_CURRENT_SOURCE_DIR}/kademgr.txt
  COMMENT "Compiling KADEMGR.TVR"
  VERBATIM)
add_custom_target(kademgr_tvr DEPENDS ${KADEMGR_TVR})
add_dependencies(kade_resources kademgr_tvr)
