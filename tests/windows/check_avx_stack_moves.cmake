# Fails if PROGRAM moves a 32-byte AVX or 64-byte AVX-512 register to or from
# the stack with an instruction that needs that alignment (vmovaps, vmovapd,
# vmovdqa*, vmovnt*). The Windows x64 stack is aligned to 16 bytes only; a
# compiler that assumed more (GCC bug 54412) would crash there. Fails too if
# the program has no AVX code at all, so the scan cannot pass by missing the
# kernel.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -P check_avx_stack_moves.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROGRAM}
                OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "[^\n]*%[yz]mm[^\n]*" ymm_lines "${code}")
list(LENGTH ymm_lines ymm_count)
if(ymm_count EQUAL 0)
  message(FATAL_ERROR "no AVX (ymm) instructions in ${PROGRAM}: the AVX kernel is not built in")
endif()
set(aligned_stack_moves)
foreach(line IN LISTS ymm_lines)
  if(line MATCHES "vmov(ap[sd]|dqa[0-9]*|nt[a-z]*)[ \t]" AND line MATCHES "\\(%r[sb]p")
    list(APPEND aligned_stack_moves "${line}")
  endif()
endforeach()
message(STATUS "${ymm_count} instructions use ymm or zmm registers")
if(aligned_stack_moves)
  list(JOIN aligned_stack_moves "\n" listed)
  message(FATAL_ERROR "aligned 32- or 64-byte moves on the 16-byte-aligned stack:\n${listed}")
endif()
