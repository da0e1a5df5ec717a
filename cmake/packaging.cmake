# Installing and packaging the program, nothing else (tests, tools and
# benchmarks stay in the build tree).
#   Linux:   cmake --install puts the program in bin/ and the README and the
#            licence in share/doc/tonmira_scope/; cpack makes a .deb.
#   Windows: a folder to unpack anywhere: tonmira_scope.exe beside README.md
#            and LICENSE.txt; cpack makes a .zip.
# scripts/package.sh makes both packages.
include(GNUInstallDirs)

set(TONMIRA_VERSION 1.0.0)
set(TONMIRA_PACKAGE_CONTACT "The tonmira_scope developers" CACHE STRING
    "Maintainer of the packages, as \"Name <address>\"")

if(WIN32)
  # The program reads a.wav from its working folder, which is the program's
  # own when started from Explorer: no bin/ to step into.
  install(TARGETS tonmira_scope RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  install(TARGETS tonmira_scope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME tonmira_scope)
set(CPACK_PACKAGE_VERSION ${TONMIRA_VERSION})
set(CPACK_PACKAGE_VENDOR "The tonmira_scope developers")
set(CPACK_PACKAGE_CONTACT "${TONMIRA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the middle of a recording as a time-frequency picture")
# Lines of at most 80 characters, as Debian's package tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small desktop program that reads a.wav from the working directory,\n"
    "analyses about 46 ms around the middle with 240 Gaussian-windowed complex\n"
    "sinusoids a quarter semitone apart from 110 Hz, and shows the band\n"
    "strengths as a hue-coded grid in a 265 x 270 window.")
# The builds keep their debugging information; the packages do not.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Unpacked with Explorer the archive already gets a folder of its name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  # Debian package names allow no underscore.
  set(CPACK_DEBIAN_PACKAGE_NAME tonmira-scope)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends from the libraries the program links (libx11-6, libstdc++6,
  # libgcc-s1, libc6) with the oldest versions that have every symbol it
  # uses, found by dpkg-shlibdeps: a list written by hand would go stale
  # with the next compiler.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # Debian's copyright file (machine-readable format) in the package's own
  # documentation folder, which Debian names after the package. It belongs
  # to the .deb only: outside the default component, installed by cpack.
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission is hereby granted" grant)
  string(SUBSTRING "${licence}" ${grant} -1 licence_terms)
  string(STRIP "${licence_terms}" licence_terms)
  string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
  string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tonmira_scope

Files: *
Copyright: 2026 The tonmira_scope developers
License: Expat
 ${licence_terms}
")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tonmira-scope COMPONENT debian EXCLUDE_FROM_ALL)
  if(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME)
    set(default_component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  else()
    set(default_component Unspecified)
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};tonmira_scope;${default_component};/"
      "${CMAKE_BINARY_DIR};tonmira_scope;debian;/")
endif()

include(CPack)
