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
include(CheckCXXSourceCompiles)

if(CMAKE_CXX_COMPILER_ARCHITECTURE_ID)  # MSVC-style compilers name their target
  string(TOLOWER "${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}" target_arch)
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" target_arch)
endif()

set(TONMIRA_X86_64 OFF)
if(target_arch MATCHES "^(x86_64|amd64|x64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(target_arch x86)  # -m32 on an x86-64 host
endif()
if(target_arch MATCHES "^(x86_64|amd64|x64)$")
  set(TONMIRA_X86_64 ON)
  set(target_word 64)
elseif(target_arch MATCHES "^(aarch64|arm64)$")
  set(target_word 64)
elseif(target_arch MATCHES "^(ppc64le|powerpc64le)$")
  set(target_word 64)
elseif(target_arch STREQUAL "riscv64")
  set(target_word 64)
elseif(target_arch STREQUAL "s390x")
  set(target_word 64)
elseif(target_arch MATCHES "^(arm|armv7.*|armhf)$")
  set(target_word 32)
elseif(target_arch MATCHES "^(i.86|x86)$")
  message(FATAL_ERROR "tonmira_scope is not built for 32-bit x86: without SSE2 maths it computes "
                      "in x87 precision, and with it the target is untested")
else()
  message(FATAL_ERROR "The exactness of the band analysis is not known for target '${target_arch}': "
                      "x86-64, AArch64, ppc64el, riscv64, s390x and armhf are supported")
endif()
math(EXPR target_pointer_bytes "${target_word} / 8")
if(NOT CMAKE_SIZEOF_VOID_P EQUAL target_pointer_bytes)
  message(FATAL_ERROR "Target '${target_arch}' with ${CMAKE_SIZEOF_VOID_P}-byte pointers: "
                      "a ${target_word}-bit ABI is expected")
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

require_exact_property(TONMIRA_IEEE_DOUBLE "double is not IEEE-754 binary64" "
#include <cfloat>
#include <limits>
static_assert(std::numeric_limits<double>::is_iec559 && DBL_MANT_DIG == 53);")
require_exact_property(TONMIRA_NO_EXTENDED_PRECISION
  "double expressions are evaluated in a wider format (FLT_EVAL_METHOD is not 0: x87?)" "
#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0);")
if(target_arch MATCHES "^arm")
  require_exact_property(TONMIRA_ARM_HARD_DOUBLE
    "not the hard-float ABI with double precision in hardware (armhf's VFP)" "
#if !defined(__ARM_PCS_VFP) || defined(__SOFTFP__) || !defined(__ARM_FP) || !(__ARM_FP & 8)
#error soft float
#endif")
elseif(target_arch STREQUAL "riscv64")
  require_exact_property(TONMIRA_RISCV_HARD_DOUBLE
    "not the D extension with a double-float ABI (lp64d)" "
#if !defined(__riscv_float_abi_double) || !defined(__riscv_flen) || __riscv_flen < 64
#error soft float
#endif")
elseif(target_arch MATCHES "^(ppc64le|powerpc64le)$")
  require_exact_property(TONMIRA_POWER_HARD_FLOAT "a soft-float ABI" "
#if defined(_SOFT_FLOAT) || defined(_SOFT_DOUBLE) || defined(__NO_FPRS__)
#error soft float
#endif")
elseif(target_arch STREQUAL "s390x")
  # -msoft-float defines no macro of its own: it drops the hardware FMA and IEC 559.
  require_exact_property(TONMIRA_S390_HARD_FLOAT "a soft-float ABI" "
#if !defined(__FP_FAST_FMA) || !defined(__STDC_IEC_559__)
#error soft float
#endif")
elseif(TONMIRA_X86_64)
  require_exact_property(TONMIRA_X86_SSE2_MATH "double arithmetic in x87, not SSE2" "
#if !defined(_MSC_VER) && !defined(__SSE2_MATH__)
#error x87 maths
#endif")
endif()
