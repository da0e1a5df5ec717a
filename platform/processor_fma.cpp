// CPUID leaf 1, through each compiler's documented header.
#include "processor_fma.h"

#if defined(_MSC_VER)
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
