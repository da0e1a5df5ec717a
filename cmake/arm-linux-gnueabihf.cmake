# Linux on 32-bit ARM with hardware floating point (Debian's armhf: ARMv7-A,
# VFPv3-D16, the VFP calling convention) with Debian's cross GCC
# (g++-arm-linux-gnueabihf) and the armhf multiarch libraries
# (libx11-dev:armhf and so on), tests run under qemu-user.
# The one 32-bit target: 32-bit size_t and long, no __int128, and 64-bit
# file offsets only because the build asks for them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# The cross compiler's own tree holds its libc and libstdc++; the multiarch
# libraries are in /usr/lib/arm-linux-gnueabihf, found under the root "/".
# Programs (the emulator, nm, Xvfb) from the host; libraries, headers and
# packages from these roots only, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Plain qemu-arm: the programs load the multiarch loader and libc
# (/lib/ld-linux-armhf.so.3). With -L /usr/arm-linux-gnueabihf the cross package's
# loader would load the multiarch libc, a different glibc build, and every
# fork in the emulated process would then hang.
find_program(TONMIRA_QEMU_ARM qemu-arm)
if(TONMIRA_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU_ARM})
endif()

# The package's architecture as Debian names it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
