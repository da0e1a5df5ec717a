// CPUID leaf 1, through each compiler's documented header, on x86-64 only:
// CPUID is an x86 instruction, and MSVC's __cpuid exists for x86 and x64
// targets alone. (ARM64EC also defines _M_X64; the build does not take it.)
#include "processor_fma.h"

#if defined(_MSC_VER) && defined(_M_X64) && !defined(_M_ARM64EC)
#include <intrin.h>

bool processor_has_fma() {
  int registers[4] = {};
  __cpuid(registers, 1);
  return (registers[2] >> 12 & 1) != 0;
}
#elif defined(__x86_64__)
#include <cpuid.h>

bool processor_has_fma() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx >> 12 & 1u) != 0;
}
#else
bool processor_has_fma() { return false; }
#endif
