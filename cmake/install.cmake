# What `cmake --install` (and `make install`) puts in place, and the
# packages cpack makes of the same files:
#   bin/zorbu, bin/zorbu-run
#   share/man/man1/zorbu.1, share/man/man1/zorbu-run.1
#   share/doc/zorbu/README.md, ARCHITECTURE.md, examples/
#   share/bash-completion/completions/zorbu, zorbu-run
include(GNUInstallDirs)

install(TARGETS zorbu zorbu-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, with the version of project() (and the documentation's
# place) filled in.
foreach(page zorbu zorbu-run)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES README.md ARCHITECTURE.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DOCDIR} USE_SOURCE_PERMISSIONS)

# One script completes both programs; bash-completion looks for a file
# named after the command.
foreach(command zorbu zorbu-run)
  install(FILES completion/zorbu.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${command})
endforeach()

# cpack: a .deb (installed under /usr) and a .tar.gz (bin/, share/ at its top).
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME zorbu)
set(CPACK_PACKAGE_VENDOR "zorbu")
set(CPACK_PACKAGE_CONTACT "zorbu developers <zorbu@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MC68HC11 simulator for the terminal, and a headless runner")
set(CPACK_PACKAGE_DESCRIPTION
    "zorbu simulates the Motorola MC68HC11 E-series microcontrollers cycle by cycle on an 80 x 25 text screen; zorbu-run runs the same machine without a screen, for scripts and grading.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (ncursesw, libstdc++) as dpkg-shlibdeps
# finds them; a fixed list where it is missing.
find_program(ZORBU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZORBU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binutils-m68hc1x")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
