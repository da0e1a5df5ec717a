# Linux on IBM Z (s390x) with Debian's cross GCC (g++-s390x-linux-gnu) and
# the s390x multiarch libraries (libx11-dev:s390x and so on), tests run
# under qemu-user. The one big-endian target: the program's X server (an
# x86-64 Xvfb under test) has the other byte order.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

# Programs (the emulator, nm, Xvfb) from the host; libraries, headers and
# packages from the roots below only, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries' own folder when Debian's s390x packages are unpacked there
# rather than installed (scripts/build-cross.sh does that where the archive's
# libc6:s390x is not the host's libc6 version, which multiarch requires).
set(tonmira_unpacked_root /opt/tonmira-cross/s390x)
find_program(TONMIRA_QEMU_S390X qemu-s390x)
if(EXISTS /lib/ld64.so.1 OR NOT EXISTS ${tonmira_unpacked_root})
  # Installed as multiarch: the cross compiler's own tree holds its libc and
  # libstdc++, the multiarch libraries are in /usr/lib/s390x-linux-gnu,
  # found under the root "/". Plain qemu-s390x: the programs load the
  # multiarch loader and libc (/lib/ld64.so.1). With -L /usr/s390x-linux-gnu
  # the cross package's loader would load the multiarch libc, a different
  # glibc build, and every fork in the emulated process would then hang.
  set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu /)
  if(TONMIRA_QEMU_S390X)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU_S390X})
  endif()
else()
  # Unpacked: the programs run on the cross compiler's own loader and libc
  # (one glibc build, so forks work), finding the unpacked libraries by path.
  set(unpacked_libraries ${tonmira_unpacked_root}/usr/lib/s390x-linux-gnu)
  set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu ${tonmira_unpacked_root} /)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${unpacked_libraries}")
  # Their headers of this architecture (gmp.h), which the compiler would find
  # in /usr/include/s390x-linux-gnu had they been installed.
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${tonmira_unpacked_root}/usr/include/s390x-linux-gnu)
  if(TONMIRA_QEMU_S390X)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU_S390X} -L /usr/s390x-linux-gnu
                                      -E LD_LIBRARY_PATH=${unpacked_libraries})
  endif()
endif()

# The package's architecture as Debian names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
