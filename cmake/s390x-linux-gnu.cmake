# Linux on IBM Z (s390x) with Debian's cross GCC (g++-s390x-linux-gnu) and
# the s390x multiarch libraries (libx11-dev:s390x and so on), tests run
# under qemu-user. The one big-endian target: the program's X server (an
# x86-64 Xvfb under test) has the other byte order.
set(tonmira_processor s390x)
set(tonmira_triplet s390x-linux-gnu)
set(tonmira_qemu qemu-s390x)  # its loader: /lib/ld64.so.1
set(tonmira_debian_architecture s390x)
# The libraries' own folder when Debian's s390x packages are unpacked there
# rather than installed (scripts/build-cross.sh does that where the archive's
# libc6:s390x is not the host's libc6 version, which multiarch requires).
set(tonmira_unpacked_root /opt/tonmira-cross/s390x)
if(EXISTS /lib/ld64.so.1 OR NOT EXISTS ${tonmira_unpacked_root})
  include(${CMAKE_CURRENT_LIST_DIR}/multiarch-linux.cmake)
  return()
endif()

# Unpacked: the programs run on the cross compiler's own loader and libc
# (one glibc build, so forks work), finding the unpacked libraries by path.
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
set(unpacked_libraries ${tonmira_unpacked_root}/usr/lib/${tonmira_triplet})
set(CMAKE_FIND_ROOT_PATH /usr/${tonmira_triplet} ${tonmira_unpacked_root} /)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${unpacked_libraries}")
# Their headers of this architecture (gmp.h), which the compiler would find
# in /usr/include/s390x-linux-gnu had they been installed.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${tonmira_unpacked_root}/usr/include/${tonmira_triplet})
if(TONMIRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU} -L /usr/${tonmira_triplet}
                                    -E LD_LIBRARY_PATH=${unpacked_libraries})
endif()
