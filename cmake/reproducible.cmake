# The same source gives the same program wherever and whenever it is built:
# - the folders of the build are not recorded (the file names in the
#   debugging information and in __FILE__ are relative to the source), so
#   the Linux program's build ID, a hash of its contents, does not change
#   with the folder;
# - the Windows linker writes no link time into the PE header.
# The packages' own times come from SOURCE_DATE_EPOCH (scripts/package.sh).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" OR CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  return()
endif()

# A build folder inside the source is mapped with it (build/...); one
# elsewhere gets a map of its own, so that no file matches two maps.
target_compile_options(project_options INTERFACE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
string(FIND "${CMAKE_BINARY_DIR}/" "${CMAKE_SOURCE_DIR}/" binary_in_source)
if(NOT binary_in_source EQUAL 0)
  target_compile_options(project_options INTERFACE -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)
endif()

if(MINGW)
  target_link_options(project_options INTERFACE LINKER:--no-insert-timestamp)
endif()
