# README.md and the files it links to, so that its links work where it is
# installed: every relative link of the README, and of the pages in docs/ it
# reaches, is followed (inline links "](path)" and definitions
# "[name]: path", without their "#anchor"). Each target must be a file in
# docs/ (the pages and docs/demo-window.png); any other is reported, and the
# packages' link test fails on it.
#   readme_files(OUT_VARIABLE)  sets OUT_VARIABLE to docs/... paths, sorted
function(readme_files out_variable)
  set(found)
  set(pages README.md)
  while(pages)
    list(POP_FRONT pages page)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/${page})
    file(READ ${PROJECT_SOURCE_DIR}/${page} text)
    # Square brackets nest in CMake's lists (a "]" would join the matches
    # that follow it into one element): spelt << and >> here.
    string(REPLACE "[" "<<" text "${text}")
    string(REPLACE "]" ">>" text "${text}")
    string(REGEX MATCHALL ">>\\([^) \n]+|\n<<[^>\n]+>>: *[^ \n]+" links "${text}")
    get_filename_component(page_folder ${page} DIRECTORY)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^(>>\\(|\n<<[^>]+>>: *)" "" target "${link}")
      string(REGEX REPLACE "#.*$" "" target "${target}")
      if(target STREQUAL "" OR target MATCHES "^[a-zA-Z][a-zA-Z0-9+.-]*:")  # an anchor, a URL
        continue()
      endif()
      if(page_folder)
        set(target ${page_folder}/${target})
      endif()
      cmake_path(NORMAL_PATH target)
      if(target STREQUAL "README.md")  # a page linking back to the README
        continue()
      endif()
      if(NOT target MATCHES "^docs/" OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${target}
         OR IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${target})
        message(WARNING "${page} links ${target}, which is not a file in docs/: "
                        "the link will not work where the README is installed")
        continue()
      endif()
      if(NOT target IN_LIST found)
        list(APPEND found ${target})
        if(target MATCHES "\\.md$")
          list(APPEND pages ${target})
        endif()
      endif()
    endforeach()
  endwhile()
  list(SORT found)
  set(${out_variable} ${found} PARENT_SCOPE)
endfunction()
