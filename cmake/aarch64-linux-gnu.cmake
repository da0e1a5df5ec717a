# Linux on AArch64 with Debian's cross GCC (g++-aarch64-linux-gnu) and the
# arm64 multiarch libraries (libx11-dev:arm64 and so on), tests run under
# qemu-user. scripts/install-deps.sh aarch64 installs all of them.
set(tonmira_processor aarch64)
set(tonmira_triplet aarch64-linux-gnu)
set(tonmira_qemu qemu-aarch64)  # its loader: /lib/ld-linux-aarch64.so.1
set(tonmira_debian_architecture arm64)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-linux.cmake)
