# Linux on 64-bit little-endian POWER (Debian's ppc64el: POWER8 and later)
# with Debian's cross GCC (g++-powerpc64le-linux-gnu) and the ppc64el
# multiarch libraries (libx11-dev:ppc64el and so on), tests run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)

# The cross compiler's own tree holds its libc and libstdc++; the multiarch
# libraries are in /usr/lib/powerpc64le-linux-gnu, found under the root "/".
# Programs (the emulator, nm, Xvfb) from the host; libraries, headers and
# packages from these roots only, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/powerpc64le-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Plain qemu-ppc64le: the programs load the multiarch loader and libc
# (/lib64/ld64.so.2). With -L /usr/powerpc64le-linux-gnu the cross package's
# loader would load the multiarch libc, a different glibc build, and every
# fork in the emulated process would then hang.
find_program(TONMIRA_QEMU_PPC64LE qemu-ppc64le)
if(TONMIRA_QEMU_PPC64LE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU_PPC64LE})
endif()

# The package's architecture as Debian names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ppc64el)
