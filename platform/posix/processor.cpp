// IsProcessorFeaturePresent for the features the program asks about. As on
// Windows, an instruction set counts as present only where programs can use
// it: the CPU has it and the system saves its registers across context
// switches (CPUID.1:ECX.OSXSAVE, then the state bits of XCR0 via XGETBV).
//   AVX:      CPUID.1:ECX.AVX;          XCR0 bits 1, 2 (XMM, YMM)
//   AVX2:     AVX and CPUID.7.0:EBX.AVX2
//   AVX512F:  CPUID.7.0:EBX.AVX512F;    XCR0 bits 1, 2, 5, 6, 7 (and the
//             opmask, the upper halves of ZMM0-15, and ZMM16-31)
#include "win32.h"

#if defined(__x86_64__)
#include <cpuid.h>

namespace {

struct ProcessorState {
  bool avx = false;
  bool avx2 = false;
  bool avx512f = false;
};

ProcessorState ask_processor() {
  ProcessorState state;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return state;
  constexpr unsigned osxsave = 1u << 27;
  constexpr unsigned avx = 1u << 28;
  if ((ecx & osxsave) == 0) return state;
  const bool cpu_avx = (ecx & avx) != 0;
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned ymm_state = 0x6;
  constexpr unsigned zmm_state = 0xE6;
  state.avx = cpu_avx && (xcr0_low & ymm_state) == ymm_state;
  unsigned leaf7_ebx = 0;
  if (__get_cpuid_count(7, 0, &eax, &leaf7_ebx, &ecx, &edx) == 0) return state;
  constexpr unsigned avx2 = 1u << 5;
  constexpr unsigned avx512f = 1u << 16;
  state.avx2 = state.avx && (leaf7_ebx & avx2) != 0;
  state.avx512f = (leaf7_ebx & avx512f) != 0 && (xcr0_low & zmm_state) == zmm_state;
  return state;
}

}  // namespace
#else
namespace {
struct ProcessorState {
  bool avx = false;
  bool avx2 = false;
  bool avx512f = false;
};
ProcessorState ask_processor() { return {}; }
}  // namespace
#endif

BOOL IsProcessorFeaturePresent(DWORD feature) {
  static const ProcessorState state = ask_processor();
  switch (feature) {
    case PF_AVX_INSTRUCTIONS_AVAILABLE: return state.avx ? TRUE : FALSE;
    case PF_AVX2_INSTRUCTIONS_AVAILABLE: return state.avx2 ? TRUE : FALSE;
    case PF_AVX512F_INSTRUCTIONS_AVAILABLE: return state.avx512f ? TRUE : FALSE;
    default: return FALSE;
  }
}
