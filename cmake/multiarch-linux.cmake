# A toolchain file for Linux on another processor whose libraries are
# Debian's multiarch packages (libx11-dev:ARCH and so on), installed beside
# the host's: cross-linux.cmake, with the roots and the emulator they need.
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)

# The cross compiler's own tree holds its libc and libstdc++; the multiarch
# libraries are in /usr/lib/TRIPLET, found under the root "/".
set(CMAKE_FIND_ROOT_PATH /usr/${tonmira_triplet} /)

# Plain qemu: the programs load the multiarch loader and libc from the real
# root. With -L /usr/TRIPLET the cross package's loader would load the
# multiarch libc, a different glibc build, and every fork in the emulated
# process would then hang.
if(TONMIRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU})
endif()
