# Linux on 64-bit little-endian POWER (Debian's ppc64el: POWER8 and later)
# with Debian's cross GCC (g++-powerpc64le-linux-gnu) and the ppc64el
# multiarch libraries (libx11-dev:ppc64el and so on), tests run under
# qemu-user.
set(tonmira_processor ppc64le)
set(tonmira_triplet powerpc64le-linux-gnu)
set(tonmira_qemu qemu-ppc64le)  # its loader: /lib64/ld64.so.2
set(tonmira_debian_architecture ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-linux.cmake)
