// IsProcessorFeaturePresent for the feature the program asks about. As on
// Windows, AVX counts as present only where programs can use it: the CPU
// has it (CPUID.1:ECX.AVX) and the system saves the YMM registers across
// context switches (CPUID.1:ECX.OSXSAVE, then XCR0 bits 1 and 2 via XGETBV).
#include "win32.h"

#if defined(__x86_64__)
#include <cpuid.h>

namespace {

bool avx_usable() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned osxsave = 1u << 27;
  constexpr unsigned avx = 1u << 28;
  if ((ecx & (osxsave | avx)) != (osxsave | avx)) return false;
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned sse_and_avx_state = 0x6;
  return (xcr0_low & sse_and_avx_state) == sse_and_avx_state;
}

}  // namespace
#else
namespace {
bool avx_usable() { return false; }
}  // namespace
#endif

BOOL IsProcessorFeaturePresent(DWORD feature) {
  return feature == PF_AVX_INSTRUCTIONS_AVAILABLE && avx_usable() ? TRUE : FALSE;
}
