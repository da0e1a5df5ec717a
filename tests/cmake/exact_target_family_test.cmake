# The mapping from a target to the checks it must pass
# (cmake/exact_target.cmake's exact_target_family), case by case: the names
# compilers and systems give each accepted processor, and the refusals.
#   cmake -P tests/cmake/exact_target_family_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/exact_target.cmake)

# "ARCH|POINTER_BYTES|FAMILY", or "ARCH|POINTER_BYTES|refused:WORDS" where
# the refusal must say WORDS.
set(cases
    "x86_64|8|x86_64"
    "AMD64|8|x86_64"  # MSVC, Windows
    "x64|8|x86_64"  # MSVC's architecture ID
    "aarch64|8|aarch64"
    "ARM64|8|aarch64"  # MSVC's and clang-cl's architecture ID
    "arm64|8|aarch64"  # Apple's
    "ppc64le|8|ppc64le"
    "powerpc64le|8|ppc64le"
    "riscv64|8|riscv64"
    "s390x|8|s390x"
    "arm|4|arm"
    "armv7l|4|arm"  # uname on a 32-bit ARM system
    "armhf|4|arm"
    "ARMV7|4|arm"
    "x86_64|4|refused:32-bit x86"  # -m32 on an x86-64 host
    "i686|4|refused:32-bit x86"
    "i386|4|refused:32-bit x86"
    "x86|4|refused:32-bit x86"  # MSVC's architecture ID
    "x86_64||refused:-byte pointers"  # no pointer size known
    "aarch64|4|refused:a 64-bit ABI"  # ILP32
    "arm64|4|refused:a 64-bit ABI"
    "arm|8|refused:a 32-bit ABI"
    "mips|4|refused:not known for target 'mips'"
    "ppc64|8|refused:not known for target 'ppc64'"  # big-endian POWER
    "armv6l|4|refused:not known"  # a Raspberry Pi 1: VFPv2
    "arm64ec|8|refused:not known"
    "riscv32|4|refused:not known"
    "|8|refused:not known")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 arch)
  list(GET fields 1 pointer_bytes)
  list(GET fields 2 expected)
  exact_target_family("${arch}" "${pointer_bytes}" family refusal)
  if(expected MATCHES "^refused:(.*)$")
    set(words "${CMAKE_MATCH_1}")
    string(FIND "${refusal}" "${words}" at)
    if(NOT family STREQUAL "" OR at EQUAL -1)
      string(APPEND failures "\n  ${arch}, ${pointer_bytes}-byte pointers: expected a refusal "
                             "saying \"${words}\", got family '${family}', refusal '${refusal}'")
    endif()
  elseif(NOT family STREQUAL expected OR NOT refusal STREQUAL "")
    string(APPEND failures "\n  ${arch}, ${pointer_bytes}-byte pointers: expected '${expected}', "
                           "got family '${family}', refusal '${refusal}'")
  endif()
endforeach()
list(LENGTH cases count)
if(failures)
  message(FATAL_ERROR "exact_target_family:${failures}")
endif()
message(STATUS "exact_target_family: ${count} cases as expected")
