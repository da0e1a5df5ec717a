// Whether the processor has the fused multiply-add instructions (FMA3,
// CPUID.1:ECX bit 12); false on any processor but x86-64. Windows'
// IsProcessorFeaturePresent names no feature for them, so the program asks
// the processor itself, on every system. The answer says nothing about the
// system saving the YMM registers: ask for PF_AVX2_INSTRUCTIONS_AVAILABLE as
// well before running AVX2+FMA code.
#pragma once

bool processor_has_fma();
