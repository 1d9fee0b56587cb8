# Installing and packaging: the programs go to bin, their resource and help files to
# share/kadedoor (the programs look there, beside ../bin, for their help files), the manual
# pages to share/man/man1, the sysop's documents to share/doc/kadedoor and the bash
# completions to share/bash-completion/completions.
#
#   cmake --build build && cmake --install build --prefix /opt/kadedoor
#   cd build && cpack -G DEB
#
# Installing never builds: it installs what the last build left, so an install into a
# prefix that cannot be written fails on its first file and reports it.
include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS kademgr kadeext RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
    ${CMAKE_BINARY_DIR}/bin/KADEMGR.TVR
    ${CMAKE_BINARY_DIR}/bin/KADEHLP.HLP
    ${CMAKE_BINARY_DIR}/bin/EXTRACT.HLP
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kadedoor)
# The manual pages go compressed, as man reads them and Debian wants them (-n: the same
# bytes at every build).
find_program(GZIP gzip REQUIRED)
set(man_pages)
foreach(page kademgr.1 kadeext.1)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(kade_manpages_gz ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The sysop's documents (the developer's README stays in the source tree): the guide, the
# import-text format, the file formats (the JSON document of kademgr stats among them),
# the copyright and the changelog.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(kade_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES
    ${PROJECT_SOURCE_DIR}/docs/sysop-guide.md
    ${PROJECT_SOURCE_DIR}/docs/import-text.md
    ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/formats/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/formats
  FILES_MATCHING PATTERN "*.md")

# Completion of commands, options and table names where bash-completion looks for it.
foreach(program kademgr kadeext)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/kade.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

# The manual pages are checked as they are built: groff must render them without a warning.
find_program(GROFF groff)
if(GROFF)
  set(man_stamp ${CMAKE_BINARY_DIR}/manpages.checked)
  add_custom_command(
    OUTPUT ${man_stamp}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DSTAMP=${man_stamp}
            "-DPAGES=${PROJECT_SOURCE_DIR}/docs/man/kademgr.1;${PROJECT_SOURCE_DIR}/docs/man/kadeext.1"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckManPages.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/kademgr.1 ${PROJECT_SOURCE_DIR}/docs/man/kadeext.1
            ${PROJECT_SOURCE_DIR}/cmake/CheckManPages.cmake
    COMMENT "Checking the manual pages"
    VERBATIM)
  add_custom_target(kade_manpages ALL DEPENDS ${man_stamp})
else()
  message(STATUS "groff not found: the manual pages are installed unchecked")
endif()

set(CPACK_PACKAGE_NAME kadedoor)
set(CPACK_PACKAGE_VENDOR "KadeDoor")
set(CPACK_PACKAGE_CONTACT "KadeDoor maintainers <maintainers@kadedoor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sysop's tools of the KadeDoor BBS door")
# Lines of at most 80 columns, as package tools show them (the summary comes first).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kademgr edits the door's configuration (KADE.CFG) and menus (KADE.CTL), builds
and lists its article tables and shows its usage statistics from a Hudson
message base, full-screen or as batch commands for cron; kadeext writes
article tables back as import text.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kadedoor)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The run-time dependencies (ncursesw, the C and C++ libraries) are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
