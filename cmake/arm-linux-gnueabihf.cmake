# Linux on 32-bit ARM with hardware floating point (Debian's armhf: ARMv7-A,
# VFPv3-D16, the VFP calling convention) with Debian's cross GCC
# (g++-arm-linux-gnueabihf) and the armhf multiarch libraries
# (libx11-dev:armhf and so on), tests run under qemu-user.
# The one 32-bit target: 32-bit size_t and long, no __int128, and 64-bit
# file offsets only because the build asks for them.
set(tonmira_processor arm)
set(tonmira_triplet arm-linux-gnueabihf)
set(tonmira_qemu qemu-arm)  # its loader: /lib/ld-linux-armhf.so.3
set(tonmira_debian_architecture armhf)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-linux.cmake)
