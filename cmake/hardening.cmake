# Debian's hardening for the optimised Linux builds, as dpkg-buildflags gives
# it with hardening=+all on Debian 12: stack protector, fortified C library
# calls (_FORTIFY_SOURCE, which needs optimisation), format-string checks,
# a position-independent program (GCC's default on Debian, asked for here
# for any compiler), and a read-only relocation table resolved at start
# (full RELRO: -z relro with -z now). The sanitizer build stays as it is:
# ASan replaces the fortified calls with its own checks.
if(WIN32 OR TONMIRA_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
# A compiler that defines _FORTIFY_SOURCE itself (Ubuntu's) would warn of
# the definition twice.
target_compile_options(project_options INTERFACE
    $<${optimised}:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
    $<${optimised}:-fstack-protector-strong -Wformat -Werror=format-security>)
target_link_options(project_options INTERFACE $<${optimised}:LINKER:-z,relro,-z,now>)
