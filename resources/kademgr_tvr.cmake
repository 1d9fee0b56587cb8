# KADEMGR.TVR, the manager's resource file, compiled from kademgr.txt by tools/tvrc into the
# binaries' folder; rebuilt when the source or the compiler changes. The names of its keys
# go to generated/resources/kademgr_strings.h (kade::res::Name), rewritten only when they
# change.
set(KADEMGR_TVR ${CMAKE_BINARY_DIR}/bin/KADEMGR.TVR)
set(KADEMGR_STRINGS_H ${KADE_GENERATED_DIR}/resources/kademgr_strings.h)
add_custom_command(
  OUTPUT ${KADEMGR_TVR}
  BYPRODUCTS ${KADEMGR_STRINGS_H}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KADE_GENERATED_DIR}/resources
  COMMAND tvrc ${CMAKE_CURRENT_SOURCE_DIR}/kademgr.txt ${KADEMGR_TVR} --header ${KADEMGR_STRINGS_H}
  DEPENDS tvrc ${CMAKE_CURRENT_SOURCE_DIR}/kademgr.txt
  COMMENT "Compiling KADEMGR.TVR"
  VERBATIM)
add_custom_target(kademgr_tvr DEPENDS ${KADEMGR_TVR})
add_dependencies(kade_resources kademgr_tvr)
