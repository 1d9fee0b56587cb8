# Installing and packaging: the programs go to bin, their resource and help files to
# share/kadedoor (the programs look there, beside ../bin, for their help files), the manual
# pages to share/man/man1 and the sysop's documents to share/doc/kadedoor.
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
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/kademgr.1 ${PROJECT_SOURCE_DIR}/docs/man/kadeext.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/docs/sysop-guide.md
    ${PROJECT_SOURCE_DIR}/docs/import-text.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "sysop's tools of the KadeDoor BBS door: manager (kademgr) and extractor (kadeext)")
set(CPACK_PACKAGE_DESCRIPTION
    "kademgr edits the door's KADE.CFG and KADE.CTL, builds and lists its article tables and shows its statistics from a Hudson message base; kadeext turns article tables back into import text.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kadedoor)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The run-time dependencies (ncursesw, the C and C++ libraries) are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
