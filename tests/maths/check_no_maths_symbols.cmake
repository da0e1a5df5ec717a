# Fails if PROGRAM takes exp, sin, cos, sincos, pow or log from the C library
# (nor their float and long double forms, their __*_finite entry points, nor
# the other exponentials, logarithms and circular functions): the program
# computes its maths itself, so that its pictures do not depend on a library.
#   cmake -DNM=... -DNM_ARGS=a;b [-DOBJDUMP=...] [-DKNOWN_SYMBOL=...] -DPROGRAM=... -P this
# NM with NM_ARGS lists the symbols to search (on Linux `nm -D --undefined-only`:
# the shared libraries' functions the program calls). OBJDUMP, if given, adds
# the functions a Windows program imports from DLLs (`objdump -p`).
# KNOWN_SYMBOL, a symbol the program surely has, proves the listing shows
# statically linked code (a Windows program links MinGW's maths statically:
# only its symbol table shows it, and a stripped program has none).
cmake_policy(VERSION 3.22)
set(maths "(exp|exp2|exp10|expm1|log|log2|log10|log1p|pow|sin|cos|tan|sincos)")
set(maths_symbol "^(__imp_)?(__)?${maths}(f|l)?(_finite)?(@.*)?$")

execute_process(COMMAND ${NM} ${NM_ARGS} ${PROGRAM} OUTPUT_VARIABLE listing
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} ${NM_ARGS} ${PROGRAM} failed: ${errors}")
endif()
# nm's lines: [address] type name
string(REGEX MATCHALL "[^\r\n]+" lines "${listing}")
set(names)
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
if(KNOWN_SYMBOL AND NOT KNOWN_SYMBOL IN_LIST names)
  message(FATAL_ERROR "${NM} shows no ${KNOWN_SYMBOL} in ${PROGRAM}: without its symbol table the "
                      "statically linked maths cannot be seen")
endif()

if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
  endif()
  # The import tables' lines: <hint> <name>, under "DLL Name: ...".
  string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+ +[A-Za-z_][A-Za-z0-9_@]*" imports "${headers}")
  list(LENGTH imports import_count)
  if(import_count EQUAL 0)
    message(FATAL_ERROR "no imported functions found in ${PROGRAM}")
  endif()
  foreach(import ${imports})
    string(REGEX REPLACE "^.* " "" name "${import}")
    list(APPEND names "${name}")
  endforeach()
endif()

set(found)
foreach(name ${names})
  if(name MATCHES "${maths_symbol}")
    list(APPEND found "${name}")
  endif()
endforeach()
list(LENGTH names count)
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "${PROGRAM} takes maths from the C library: ${found}")
endif()
message(STATUS "${count} symbols of ${PROGRAM}, none of the C library's maths")
