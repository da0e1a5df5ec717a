# Fails unless PROGRAM imports only DLLs every Windows has: the kernel, the
# window manager and GDI, and the C runtime (msvcrt, or the UCRT with its
# api-ms-win-* forwarders). A DLL of MinGW's own (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) is missing outside a MinGW shell and the program would
# not start.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${headers}")
if(NOT lines)
  message(FATAL_ERROR "no imported DLLs found in ${PROGRAM}")
endif()
set(foreign)
foreach(line ${lines})
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|user32|gdi32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
    list(APPEND foreign ${dll})
  endif()
  message(STATUS "imports ${dll}")
endforeach()
if(foreign)
  message(FATAL_ERROR "imports DLLs that are not the system's: ${foreign}")
endif()
