# Installing and packaging the program, nothing else (tests, tools and
# benchmarks stay in the build tree).
#   Linux:   cmake --install puts the program in bin/, its manual page in
#            share/man/man1/, and the README with the files it links to
#            (docs/...) and the licence in share/doc/tonmira_scope/; cpack
#            makes a .deb, which has the licence once, in Debian's copyright
#            file, and Debian's changelog.
#   Windows: a folder to unpack anywhere: tonmira_scope.exe beside README.md
#            (with docs/) and LICENSE.txt; cpack makes a .zip.
# scripts/package.sh makes the four packages (the .debs for amd64, arm64 and
# armhf, the .zip), reproducibly.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/readme-links.cmake)

set(TONMIRA_PACKAGE_CONTACT "The tonmira_scope developers <tonmira-scope@example.org>" CACHE STRING
    "Maintainer of the packages, as \"Name <address>\"")
if(NOT TONMIRA_PACKAGE_CONTACT MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "TONMIRA_PACKAGE_CONTACT must be \"Name <address>\", not '${TONMIRA_PACKAGE_CONTACT}'")
endif()

# The date of the source: SOURCE_DATE_EPOCH when set, otherwise the last
# commit's; the manual page and Debian's changelog carry it. (Outside a Git
# clone and without SOURCE_DATE_EPOCH, the time of configuring.)
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "")
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch}")  # string(TIMESTAMP) reads it
string(TIMESTAMP TONMIRA_SOURCE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP TONMIRA_SOURCE_TIME_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

# Compressed as Debian wants (gzip -9, no name or time inside).
function(write_gzip input output)
  execute_process(COMMAND gzip -9 -n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${input} failed")
  endif()
endfunction()

readme_files(readme_files)
if(WIN32)
  # The program reads a.wav from its working folder, which is the program's
  # own when started from Explorer: no bin/ to step into.
  install(TARGETS tonmira_scope RUNTIME DESTINATION .)
  set(readme_destination .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT licence)
else()
  install(TARGETS tonmira_scope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped program (cpack, cmake --install --strip) keeps no
  # .comment section either: the compilers' names, of no use to a user.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tonmira_scope\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  set(readme_destination ${CMAKE_INSTALL_DOCDIR})
  # The .deb has the licence in its copyright file (below) instead.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

  configure_file(man/tonmira_scope.1 man/tonmira_scope.1 @ONLY)
  write_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/tonmira_scope.1
             ${CMAKE_CURRENT_BINARY_DIR}/man/tonmira_scope.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/tonmira_scope.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES README.md DESTINATION ${readme_destination})
foreach(file IN LISTS readme_files)
  get_filename_component(folder ${file} DIRECTORY)
  install(FILES ${file} DESTINATION ${readme_destination}/${folder})
endforeach()

set(CPACK_PACKAGE_NAME tonmira_scope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tonmira_scope developers")
set(CPACK_PACKAGE_CONTACT "${TONMIRA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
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
  include(${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
endif()

include(CPack)
