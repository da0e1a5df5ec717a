# Linux on AArch64 with Debian's cross GCC (g++-aarch64-linux-gnu) and the
# arm64 multiarch libraries (libx11-dev:arm64 and so on), tests run under
# qemu-user. scripts/install-deps.sh aarch64 installs all of them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The cross compiler's own tree holds its libc and libstdc++; the multiarch
# libraries are in /usr/lib/aarch64-linux-gnu, found under the root "/".
# Programs (the emulator, nm, Xvfb) from the host; libraries, headers and
# packages from these roots only, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Plain qemu-aarch64: the programs load the multiarch loader and libc
# (/lib/ld-linux-aarch64.so.1). With -L /usr/aarch64-linux-gnu the cross
# package's loader would load the multiarch libc, a different glibc build,
# and every fork in the emulated process would then hang.
find_program(TONMIRA_QEMU_AARCH64 qemu-aarch64)
if(TONMIRA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU_AARCH64})
endif()

# The package's architecture as Debian names it, and the tool that finds
# its dependencies among the arm64 libraries.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
