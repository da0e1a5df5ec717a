# Fails if the analysis, built for a processor other than x86-64, holds a
# fused multiply-add instruction: the maths there is the portable C++ form,
# whose every product and sum must be rounded on its own (contraction off).
# The x86-64 build calls FMA by name in its AVX2 + FMA and AVX-512 variants
# and is not checked here.
#   cmake -DOBJDUMP=... -DARCH=... -DLIBRARIES=a.a;b.a -P this
# ARCH is the target as CMake names it. Each architecture's double multiply
# must appear, or the listing is not a disassembly of that target.
cmake_policy(VERSION 3.22)
if(ARCH MATCHES "^(aarch64|arm64)$")
  set(fused "(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)")
  set(multiply "fmul")
elseif(ARCH MATCHES "^arm")
  set(fused "(vfma|vfms|vfnma|vfnms)")
  set(multiply "vmul\\.f64")
elseif(ARCH MATCHES "^(ppc64le|powerpc64le)$")
  set(fused "(fn?m(add|sub)s?\\.?|x[sv]n?m(add|sub)[am][dsq]p)")
  set(multiply "(fmul|xsmuldp|xvmuldp)")
elseif(ARCH STREQUAL "s390x")
  set(fused "(m[as][de]br?|w?v?fn?m[as][sd]?b?|wfn?m[as]db)")
  set(multiply "(mdbr|wfmdb|vfmdb)")
elseif(ARCH STREQUAL "riscv64")
  set(fused "(fn?m(add|sub)\\.[sd])")
  set(multiply "fmul\\.d")
else()
  message(FATAL_ERROR "no list of fused multiply-add instructions for ${ARCH}")
endif()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARIES} OUTPUT_VARIABLE listing
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARIES} failed: ${errors}")
endif()
# objdump's instruction lines: address, a tab, the mnemonic, then a tab, spaces or the end.
string(REGEX MATCHALL "\t${fused}([ \t]|\n)" found "${listing}")
string(REGEX MATCHALL "\t${multiply}([ \t]|\n)" multiplies "${listing}")
list(LENGTH found found_count)
list(LENGTH multiplies multiply_count)
if(multiply_count EQUAL 0)
  message(FATAL_ERROR "no double multiply (${multiply}) in the disassembly: not a ${ARCH} listing?")
endif()
if(NOT found_count EQUAL 0)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "${found_count} fused multiply-add instructions in the analysis: ${found}")
endif()
message(STATUS "${multiply_count} double multiplies, no fused multiply-add (${ARCH})")
