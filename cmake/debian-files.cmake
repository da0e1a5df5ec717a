# The files Debian wants in the .deb's own documentation folder, which
# Debian names after the package: the copyright file (machine-readable
# format, the only copy of the licence in the .deb) and the changelog. They
# belong to the .deb only: outside the default component, installed by
# cpack. Included by packaging.cmake.

# The releases, newest first, a line each: "VERSION|what it brought" (at
# most 76 characters of what, as the changelog's lines stop at 80). The
# newest is the version built, dated by the source (the last commit); an
# older one adds its date as Debian writes it: "VERSION|DATE|what".
set(TONMIRA_RELEASES
    "1.0.0|First release: the middle of a.wav as a picture, on Linux and Windows.")

set(debian_doc_folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/tonmira-scope)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${licence}")
set(copyright_holders "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" grant)
string(SUBSTRING "${licence}" ${grant} -1 licence_terms)
string(STRIP "${licence_terms}" licence_terms)
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tonmira_scope

Files: *
Copyright: ${copyright_holders}
License: Expat
 ${licence_terms}
")

set(changelog "")
foreach(release IN LISTS TONMIRA_RELEASES)
  string(REPLACE "|" ";" fields "${release}")
  list(LENGTH fields field_count)
  list(GET fields 0 version)
  if(changelog STREQUAL "")
    if(NOT version VERSION_EQUAL PROJECT_VERSION)
      message(FATAL_ERROR "TONMIRA_RELEASES starts with ${version}, the project is ${PROJECT_VERSION}")
    endif()
    set(date "${TONMIRA_SOURCE_TIME_RFC2822}")
    list(GET fields 1 what)
  else()
    list(GET fields 1 date)
    list(GET fields 2 what)
  endif()
  string(APPEND changelog "tonmira-scope (${version}) unstable; urgency=medium\n\n"
                          "  * ${what}\n\n -- ${TONMIRA_PACKAGE_CONTACT}  ${date}\n\n")
endforeach()
string(STRIP "${changelog}" changelog)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog CONTENT "${changelog}\n")
write_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${debian_doc_folder} COMPONENT debian EXCLUDE_FROM_ALL)
if(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME)
  set(default_component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
else()
  set(default_component Unspecified)
endif()
# The licence component (LICENSE) stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};tonmira_scope;${default_component};/"
    "${CMAKE_BINARY_DIR};tonmira_scope;debian;/")
