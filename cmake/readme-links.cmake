# The README's links: one rule for the files installed beside it and for the
# check of an installed tree. Every relative link of README.md, and of each
# Markdown page it reaches, is followed: inline links and images
# "[text](target)", definitions "[name]: target" and HTML src= and href=
# attributes, without their "#anchor", outside code spans and blocks.
#
#   include(readme-links.cmake)
#   readme_files(OUT_VARIABLE)
#     sets OUT_VARIABLE to the docs/... files the source's README links to,
#     sorted, to install beside it; a link to anything else (a missing file,
#     or one outside docs/) is reported, and the packages' check fails on it.
#
#   cmake -D FOLDER=DIR -P cmake/readme-links.cmake
#     checks the README in DIR: fails unless every link leads to a file in
#     DIR, and prints what it followed.
#   cmake -D FOLDER=DIR -D LIST=ON -P cmake/readme-links.cmake
#     prints the files linked (not README.md itself), a line each, sorted.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)  # the project's policies
endif()

# Follows the links from ROOT/README.md. Sets, relative to ROOT:
# PAGES_VARIABLE to the pages read, FILES_VARIABLE to the files linked (sorted,
# without README.md) and DEAD_VARIABLE to "page -> target" for each link that
# leads to no file inside ROOT.
function(readme_links root pages_variable files_variable dead_variable)
  # Square brackets nest in CMake's lists and ";" separates their elements:
  # both are spelt otherwise before matches become a list.
  string(ASCII 2 open)
  string(ASCII 3 close)
  set(scheme "^[a-zA-Z][a-zA-Z0-9+.-]*:")
  set(read README.md)
  set(pages README.md)
  set(files)
  set(dead)
  while(pages)
    list(POP_FRONT pages page)
    file(READ "${root}/${page}" text)
    string(REPLACE ";" " " text "\n${text}")
    string(REPLACE "[" "${open}" text "${text}")
    string(REPLACE "]" "${close}" text "${text}")
    # Code blocks and spans are not links.
    string(REGEX REPLACE "```[^`]*```" "" text "${text}")
    string(REGEX REPLACE "`[^`\n]*`" "" text "${text}")
    string(REGEX MATCHALL "${close}\\([ \t\n]*<?[^) \t\n>]+" inline "${text}")
    string(REGEX MATCHALL "\n ? ? ?${open}[^${close}]+${close}:[ \t]*<?[^ \t\n>]+" defined
           "${text}")
    string(REGEX MATCHALL "[^a-zA-Z0-9_](src|href)[ \t\n]*=[ \t\n]*[\"'][^\"']+" attributes
           "${text}")
    list(TRANSFORM inline REPLACE "^${close}\\([ \t\n]*<?" "")
    list(TRANSFORM defined REPLACE "^\n ? ? ?${open}[^${close}]+${close}:[ \t]*<?" "")
    list(TRANSFORM attributes REPLACE "^.(src|href)[ \t\n]*=[ \t\n]*[\"']" "")
    get_filename_component(folder "${page}" DIRECTORY)
    foreach(target IN LISTS inline defined attributes)
      string(REGEX REPLACE "#.*$" "" target "${target}")
      if(target STREQUAL "" OR target MATCHES "${scheme}")  # an anchor, a URL
        continue()
      endif()
      set(path "${target}")
      if(folder)
        set(path "${folder}/${target}")
      endif()
      cmake_path(NORMAL_PATH path)
      if(path MATCHES "^(/|\\.\\./|\\.\\.$)" OR NOT EXISTS "${root}/${path}"
         OR IS_DIRECTORY "${root}/${path}")
        list(APPEND dead "${page} -> ${target}")
        continue()
      endif()
      if(path MATCHES "\\.md$" AND NOT path IN_LIST read)
        list(APPEND read "${path}")
        list(APPEND pages "${path}")
      endif()
      if(NOT path STREQUAL "README.md")  # a page linking back to the README
        list(APPEND files "${path}")
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(${pages_variable} ${read} PARENT_SCOPE)
  set(${files_variable} ${files} PARENT_SCOPE)
  set(${dead_variable} ${dead} PARENT_SCOPE)
endfunction()

function(readme_files out_variable)
  readme_links(${PROJECT_SOURCE_DIR} pages files dead)
  list(TRANSFORM pages PREPEND ${PROJECT_SOURCE_DIR}/)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pages})
  foreach(link IN LISTS dead)
    message(WARNING "${link} is not a file: the link will not work where the README is installed")
  endforeach()
  set(installed)
  foreach(file IN LISTS files)
    if(file MATCHES "^docs/")
      list(APPEND installed ${file})
    else()
      message(WARNING "The README's pages link ${file}, outside docs/: it is not installed, and "
                      "the link will not work where the README is installed")
    endif()
  endforeach()
  set(${out_variable} ${installed} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED FOLDER)
    message(FATAL_ERROR "usage: cmake -D FOLDER=DIR [-D LIST=ON] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  file(REAL_PATH "${FOLDER}" root)
  readme_links("${root}" pages files dead)
  if(dead)
    list(JOIN dead "\n  " dead)
    message(FATAL_ERROR "dead links in ${root}:\n  ${dead}")
  endif()
  if(LIST)
    list(JOIN files "\n" lines)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
  else()
    list(LENGTH files count)
    list(JOIN files ", " names)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
                            "${root}: ${count} files linked, every link a file: ${names}")
  endif()
endif()
