# What a toolchain file for Linux on another processor shares, with Debian's
# cross GCC and that processor's multiarch libraries (libx11-dev:ARCH and so
# on), its programs run under qemu-user. The including file sets
# tonmira_processor (CMAKE_SYSTEM_PROCESSOR), tonmira_triplet (GCC's and the
# multiarch folder's name), tonmira_qemu (qemu-user's program) and
# tonmira_debian_architecture (the package's).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tonmira_processor})
set(CMAKE_C_COMPILER ${tonmira_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${tonmira_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${tonmira_triplet})

# The cross compiler's own tree holds its libc and libstdc++; the multiarch
# libraries are in /usr/lib/TRIPLET, found under the root "/". Programs (the
# emulator, nm, Xvfb) from the host; libraries, headers and packages from
# these roots only, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/${tonmira_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Plain qemu: the programs load the multiarch loader and libc from the real
# root. With -L /usr/TRIPLET the cross package's loader would load the
# multiarch libc, a different glibc build, and every fork in the emulated
# process would then hang.
find_program(TONMIRA_QEMU ${tonmira_qemu})
if(TONMIRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU})
endif()

# The package's architecture as Debian names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tonmira_debian_architecture})
