# What every toolchain file for Linux on another processor shares: Debian's
# cross GCC, programs (the emulator, nm, Xvfb) from the host, libraries,
# headers and packages only from the roots the including file puts in
# CMAKE_FIND_ROOT_PATH, never the host's x86-64 ones, and qemu-user's
# program found as TONMIRA_QEMU. The including file sets tonmira_processor
# (CMAKE_SYSTEM_PROCESSOR), tonmira_triplet (GCC's and the multiarch
# folder's name), tonmira_qemu (qemu-user's program) and, where there is a
# package, tonmira_debian_architecture (the package's).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tonmira_processor})
set(CMAKE_C_COMPILER ${tonmira_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${tonmira_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${tonmira_triplet})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TONMIRA_QEMU ${tonmira_qemu})

if(DEFINED tonmira_debian_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tonmira_debian_architecture})
endif()
