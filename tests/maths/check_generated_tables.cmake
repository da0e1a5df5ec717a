# The committed tables are exactly what their generator prints:
#   cmake -DPRINTER=print_exact_math_tables -DTABLES=exact_math_tables.h
#         -DOUTPUT=scratch_file [-DLAUNCHER=emulator] -P check_generated_tables.cmake
# (LAUNCHER: what runs a cross build's programs, such as qemu-aarch64.)
# On a difference, shows it (diff -u, where there is a diff).
execute_process(COMMAND ${LAUNCHER} ${PRINTER} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PRINTER} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TABLES} ${OUTPUT} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${TABLES} ${OUTPUT})
  endif()
  message(FATAL_ERROR "${TABLES} is not the generator's output; regenerate it:\n"
                      "  ${PRINTER} > ${TABLES}")
endif()
