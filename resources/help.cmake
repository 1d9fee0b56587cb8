# KADEHLP.HLP (the manager's help) and EXTRACT.HLP (the extractor's), compiled by
# tools/kadehc from kadehlp.txt and extract.txt into the binaries' folder. The context lists
# are the help contexts each program uses; the build fails when one of them has no topic.
# The topics' contexts go to generated/resources/<source>_contexts.h (hcName), rewritten only
# when they change.
set(KADE_HELP_FILES
  "kadehlp.txt|KADEHLP.HLP|0-2,4-21,23,24"
  "extract.txt|EXTRACT.HLP|0,2,4,5")
foreach(entry ${KADE_HELP_FILES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 help_source)
  list(GET parts 1 help_output)
  list(GET parts 2 help_contexts)
  set(help_out ${CMAKE_BINARY_DIR}/bin/${help_output})
  get_filename_component(help_base ${help_source} NAME_WE)
  set(help_header ${KADE_GENERATED_DIR}/resources/${help_base}_contexts.h)
  add_custom_command(
    OUTPUT ${help_out}
    BYPRODUCTS ${help_header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KADE_GENERATED_DIR}/resources
    COMMAND kadehc ${CMAKE_CURRENT_SOURCE_DIR}/${help_source} ${help_out} --require ${help_contexts}
            --header ${help_header}
    DEPENDS kadehc ${CMAKE_CURRENT_SOURCE_DIR}/${help_source}
    COMMENT "Compiling ${help_output}"
    VERBATIM)
  string(TOLOWER "${help_output}" help_target)
  string(REPLACE "." "_" help_target "${help_target}")
  add_custom_target(${help_target} DEPENDS ${help_out})
  add_dependencies(kade_resources ${help_target})
endforeach()
