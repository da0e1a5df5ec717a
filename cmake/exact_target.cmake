# Which targets are built. The band magnitudes are defined bit for bit: IEEE
# double arithmetic done by the hardware, every product and sum rounded on
# its own to double (no extended precision, nothing fused into a
# multiply-add: see the flags in CMakeLists.txt). A target is built only
# where that is known to hold, and the compiler is asked, through its
# predefined macros, whether this build keeps it; anything else would give
# other pixels without a word. Sets TONMIRA_X86_64.
#
# Accepted, each with double-precision hardware (and, but for x86-64's
# baseline and armhf's VFPv3, a fused multiply-add that only contraction
# would use):
#   x86_64   SSE2 (the ABI's floating point; x87 only for long double)
#   aarch64  the FPU of every ARMv8-A processor
#   ppc64le  the FPU of every POWER8 or later (ELFv2, hard float)
#   riscv64  the D extension, with the lp64d ABI that passes doubles in its registers
#   s390x    z/Architecture's binary floating point
#   arm      32-bit, hard float only (Debian's armhf: VFPv3-D16 with the VFP
#            calling convention); NEON, which would flush subnormals, has no
#            double lanes and GCC does not vectorise float to it
# Refused: 32-bit x86 (x87 rounds to 64-bit significands, and SSE2 maths
# there is not a target this program is built and tested for), soft-float
# ABIs (the library's routines, not the hardware), and every other target.
# tests/cmake/ holds the mapping and the refusals to this.

# exact_target_family(ARCH POINTER_BYTES FAMILY_VARIABLE REFUSAL_VARIABLE)
# Sets FAMILY_VARIABLE to the accepted target ARCH (a processor as the
# compiler or the system names it, in any case) with POINTER_BYTES-byte
# pointers belongs to: x86_64, aarch64, ppc64le, riscv64, s390x or arm, the
# name of the compiler checks below it must pass. Otherwise sets it to ""
# and REFUSAL_VARIABLE to why the target is refused. Exact names only: arm64
# (MSVC's, clang-cl's and Apple's AArch64) is not arm.
function(exact_target_family arch pointer_bytes family_variable refusal_variable)
  string(TOLOWER "${arch}" arch)
  set(family "")
  set(refusal "")
  if(arch MATCHES "^(x86_64|amd64|x64)$" AND pointer_bytes EQUAL 4)
    set(arch x86)  # -m32 on an x86-64 host
  endif()
  if(arch MATCHES "^(x86_64|amd64|x64)$")
    set(family x86_64)
  elseif(arch MATCHES "^(aarch64|arm64)$")
    set(family aarch64)
  elseif(arch MATCHES "^(ppc64le|powerpc64le)$")
    set(family ppc64le)
  elseif(arch STREQUAL "riscv64")
    set(family riscv64)
  elseif(arch STREQUAL "s390x")
    set(family s390x)
  elseif(arch MATCHES "^(arm|armv7.*|armhf)$")
    set(family arm)
  elseif(arch MATCHES "^(i.86|x86)$")
    set(refusal "tonmira_scope is not built for 32-bit x86: without SSE2 maths it computes in "
                "x87 precision, and with it the target is untested")
  else()
    set(refusal "The exactness of the band analysis is not known for target '${arch}': x86-64, "
                "AArch64, ppc64el, riscv64, s390x and armhf are supported")
  endif()
  if(family STREQUAL "arm")
    set(word_bytes 4)
  else()
    set(word_bytes 8)
  endif()
  if(family AND NOT pointer_bytes EQUAL word_bytes)
    math(EXPR word_bits "${word_bytes} * 8")
    set(refusal "Target '${arch}' with ${pointer_bytes}-byte pointers: a ${word_bits}-bit ABI is "
                "expected")
    set(family "")
  endif()
  string(CONCAT refusal ${refusal})
  set(${family_variable} "${family}" PARENT_SCOPE)
  set(${refusal_variable} "${refusal}" PARENT_SCOPE)
endfunction()

# The mapping alone, for its test (cmake -P).
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
include(CheckCXXSourceCompiles)

if(CMAKE_CXX_COMPILER_ARCHITECTURE_ID)  # MSVC-style compilers name their target
  set(target_arch "${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}")
else()
  set(target_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
exact_target_family("${target_arch}" "${CMAKE_SIZEOF_VOID_P}" target_family refusal)
if(NOT target_family)
  message(FATAL_ERROR "${refusal}")
endif()
set(TONMIRA_X86_64 OFF)
if(target_family STREQUAL "x86_64")
  set(TONMIRA_X86_64 ON)
endif()

# Each property the compiler must confirm for this build (flags included),
# with the reason it is refused otherwise. Compiled, never linked.
function(require_exact_property name reason source)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${source}\nint tonmira_probe() { return 0; }" ${name})
  if(NOT ${name})
    message(FATAL_ERROR "Target '${target_arch}' refused: ${reason}")
  endif()
endfunction()

# The family's own first: it includes no header, so that a soft-float ABI
# whose C library is not installed is refused for what it is.
if(target_family STREQUAL "arm")
  require_exact_property(TONMIRA_ARM_HARD_DOUBLE
    "not the hard-float ABI with double precision in hardware (armhf's VFP)" "
#if !defined(__ARM_PCS_VFP) || defined(__SOFTFP__) || !defined(__ARM_FP) || !(__ARM_FP & 8)
#error soft float
#endif")
elseif(target_family STREQUAL "riscv64")
  require_exact_property(TONMIRA_RISCV_HARD_DOUBLE
    "not the D extension with a double-float ABI (lp64d)" "
#if !defined(__riscv_float_abi_double) || !defined(__riscv_flen) || __riscv_flen < 64
#error soft float
#endif")
elseif(target_family STREQUAL "ppc64le")
  require_exact_property(TONMIRA_POWER_HARD_FLOAT "a soft-float ABI" "
#if defined(_SOFT_FLOAT) || defined(_SOFT_DOUBLE) || defined(__NO_FPRS__)
#error soft float
#endif")
elseif(target_family STREQUAL "s390x")
  # -msoft-float defines no macro of its own: it drops the hardware FMA and IEC 559.
  require_exact_property(TONMIRA_S390_HARD_FLOAT "a soft-float ABI" "
#if !defined(__FP_FAST_FMA) || !defined(__STDC_IEC_559__)
#error soft float
#endif")
elseif(target_family STREQUAL "x86_64")
  require_exact_property(TONMIRA_X86_SSE2_MATH "double arithmetic in x87, not SSE2" "
#if !defined(_MSC_VER) && !defined(__SSE2_MATH__)
#error x87 maths
#endif")
endif()
require_exact_property(TONMIRA_IEEE_DOUBLE "double is not IEEE-754 binary64" "
#include <cfloat>
#include <limits>
static_assert(std::numeric_limits<double>::is_iec559 && DBL_MANT_DIG == 53);")
require_exact_property(TONMIRA_NO_EXTENDED_PRECISION
  "double expressions are evaluated in a wider format (FLT_EVAL_METHOD is not 0: x87?)" "
#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0);")
