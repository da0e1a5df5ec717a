# Fails if PROGRAM moves a 32-byte AVX or 64-byte AVX-512 register to or from
# the stack with an instruction that needs that alignment (vmovaps, vmovapd,
# vmovdqa*, vmovnt*) where the stack is not known to be so aligned. The
# Windows x64 stack is aligned to 16 bytes only; a compiler that assumed more
# (GCC bug 54412) would crash there. A function that realigns its stack
# pointer itself (and $-32 or $-64, %rsp, as clang does) may use aligned moves
# of up to that width relative to %rsp. Fails too if the program has no AVX
# code at all, so the scan cannot pass by missing the kernel.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -P check_avx_stack_moves.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROGRAM}
                OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${PROGRAM} failed")
endif()
# Function headers, stack realignments and every use of a ymm or zmm register.
string(REGEX MATCHALL "[^\n]*(>:|and +\\$0xf+[0-9a-f]0,%rsp|%[yz]mm)[^\n]*" lines "${code}")
set(ymm_count 0)
set(stack_alignment 16)
set(aligned_stack_moves)
foreach(line IN LISTS lines)
  if(line MATCHES ">:$")
    set(stack_alignment 16)
  elseif(line MATCHES "and +\\$0xf+([0-9a-f])0,%rsp")
    # The mask's last nonzero digit: e0 aligns to 32, c0 to 64, 80 to 128.
    set(digit "${CMAKE_MATCH_1}")
    if(digit STREQUAL "e")
      set(stack_alignment 32)
    elseif(digit STREQUAL "c")
      set(stack_alignment 64)
    elseif(digit STREQUAL "8" OR digit STREQUAL "0")
      set(stack_alignment 128)
    endif()
  endif()
  if(NOT line MATCHES "%[yz]mm")
    continue()
  endif()
  math(EXPR ymm_count "${ymm_count} + 1")
  if(line MATCHES "vmov(ap[sd]|dqa[0-9]*|nt[a-z]*)[ \t]" AND line MATCHES "\\(%r[sb]p")
    set(width 32)
    if(line MATCHES "%zmm")
      set(width 64)
    endif()
    if(NOT (line MATCHES "\\(%rsp" AND stack_alignment GREATER_EQUAL width))
      list(APPEND aligned_stack_moves "${line}")
    endif()
  endif()
endforeach()
if(ymm_count EQUAL 0)
  message(FATAL_ERROR "no AVX (ymm) instructions in ${PROGRAM}: the AVX kernel is not built in")
endif()
message(STATUS "${ymm_count} instructions use ymm or zmm registers")
if(aligned_stack_moves)
  list(JOIN aligned_stack_moves "\n" listed)
  message(FATAL_ERROR "aligned 32- or 64-byte moves on the 16-byte-aligned stack:\n${listed}")
endif()
