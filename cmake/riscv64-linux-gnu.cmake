# Linux on 64-bit RISC-V (RV64GC, the lp64d ABI) with Debian's cross GCC
# (g++-riscv64-linux-gnu), tests run under qemu-user. Debian 12 has no
# riscv64 packages to install beside the host's (riscv64 became a release
# architecture with Debian 13): the cross compiler brings its own C and C++
# libraries, and nothing else. So this build is headless-only and static:
# the analysis, the rooms' tests (GoogleTest built here from Debian's
# googletest sources, as the Windows build does; the maths checked against
# a file of MPFR's values written by the x86-64 build) and
# tools/headless_snapshot; no window, no X11, no MPFR, no package.
set(tonmira_processor riscv64)
set(tonmira_triplet riscv64-linux-gnu)
set(tonmira_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)

# The cross compiler's own tree only.
set(CMAKE_FIND_ROOT_PATH /usr/${tonmira_triplet})

set(TONMIRA_HEADLESS_ONLY ON CACHE BOOL "riscv64 on Debian 12: no X11 or MPFR of the target")
# Static: the programs need no loader, and qemu-riscv64 runs them without a
# root of riscv64 libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
if(TONMIRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONMIRA_QEMU})
endif()
