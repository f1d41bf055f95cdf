# Install rules and the Debian package: the program and the station commands
# in bin, the demo program folder and the documentation (with the package's
# copyright file and changelog) under share, the manual pages (compressed)
# under share/man, lintian's overrides for the package. `cpack -G DEB` in the build
# folder builds quinmox_<version>_<arch>.deb from the same rules.
include(GNUInstallDirs)

# The version lives in the program (what --version prints); the package takes it from there.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/shell/program_info.h qmx_version_line
     REGEX "QuinmoxVersion\\[\\] = \"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" QMX_VERSION "${qmx_version_line}")

set(QMX_DATADIR ${CMAKE_INSTALL_DATADIR}/quinmox)
set(QMX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quinmox)

# The set-up command finds the demo menu relative to its own folder, so an
# installation can be moved or installed with --prefix.
file(RELATIVE_PATH QMX_DATA_FROM_BIN /p/${CMAKE_INSTALL_BINDIR} /p/${QMX_DATADIR})
configure_file(${CMAKE_SOURCE_DIR}/station/quinmox-new-station.in
               ${CMAKE_BINARY_DIR}/quinmox-new-station @ONLY)

install(TARGETS quinmox quinmox-menu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/station/menu.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME quinmox-station)
install(PROGRAMS ${CMAKE_BINARY_DIR}/quinmox-new-station DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/demo/LOCAL.MNU DESTINATION ${QMX_DATADIR}/demo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${QMX_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/screenshots/demo-menu.svg DESTINATION ${QMX_DOCDIR}/screenshots)

# Manual pages: the roff sources in man/, compressed as Debian wants them.
file(GLOB qmx_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.[1-9])
find_program(QMX_GZIP gzip)
set(qmx_man_outputs)
foreach(page ${qmx_man_pages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  if(QMX_GZIP)
    set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND ${QMX_GZIP} -9 -n -c ${page} > ${out} DEPENDS ${page} VERBATIM)
    list(APPEND qmx_man_outputs ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(qmx_man ALL DEPENDS ${qmx_man_outputs})

set(QMX_MAINTAINER "Quinmox maintainers <maintainers@quinmox.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
# The package's own revision of the program's version: a package made from
# the program's tree, not the program's own Debian tree, so its changelog is
# changelog.Debian.gz.
set(QMX_DEB_RELEASE 1)
set(QMX_DEB_VERSION ${QMX_VERSION}-${QMX_DEB_RELEASE})

# The machine-readable copyright file and the package's changelog, beside
# the README.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${QMX_DOCDIR})
# What lintian is told to let pass, each with why (in the file).
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quinmox)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
if(QMX_GZIP)
  set(qmx_changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
  add_custom_command(OUTPUT ${qmx_changelog}
                     COMMAND ${QMX_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog.Debian > ${qmx_changelog}
                     DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian VERBATIM)
  add_custom_target(qmx_changelog ALL DEPENDS ${qmx_changelog})
  install(FILES ${qmx_changelog} DESTINATION ${QMX_DOCDIR})
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quinmox)
set(CPACK_PACKAGE_VERSION ${QMX_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QMX_DEB_RELEASE})
set(CPACK_PACKAGE_CONTACT ${QMX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text-mode menu shell for shared program folders")
set(CPACK_PACKAGE_DESCRIPTION [=[Quinmox shows hierarchical pop-up menus on an 80x25 PC text screen in a
terminal. Stations on a network share one program folder; each has its own
menu file. In run mode users walk the menus and launch command items, which
the start script runs before it shows the menu again; without -NOEDIT the
same screen edits the menu file.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The install tree and the package, checked by the tests (not under the
# sanitizers: an installed program is a normal build).
if(QMX_TESTS AND NOT QMX_SANITIZE)
  include(${CMAKE_SOURCE_DIR}/cmake/shell_test.cmake)
  qmx_shell_test(install_tree ${CMAKE_SOURCE_DIR}/tests/install/install_tree.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  qmx_shell_test(install_package ${CMAKE_SOURCE_DIR}/tests/install/package.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  qmx_shell_test(install_manual_pages ${CMAKE_SOURCE_DIR}/tests/install/manual_pages.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_tree install_package install_manual_pages PROPERTIES LABELS install)
  # Both install from the build folder and put its install_manifest.txt back.
  set_tests_properties(install_tree install_package PROPERTIES RESOURCE_LOCK qmx_install_manifest)
endif()
