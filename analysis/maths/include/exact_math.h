// Correctly rounded exp, sin and cos (round to nearest, ties to even) on the
// arguments the band bank forms, computed by the program itself so that every
// term, and so every pixel, is the same on every OS, compiler and CPU.
#pragma once

#include <vector>

// The domains: exp's is [exp_domain_low, 0] and sincos's [0,
// sincos_domain_high], which hold every argument the bank forms (its lowest
// exponent is -ln 100 ~ -4.605, its highest phase 2 pi K ~ 19.068).
inline constexpr double exp_domain_low = -4.7;
inline constexpr double sincos_domain_high = 19.1;

// e^x for every double x in [exp_domain_low, 0]; NaN for NaN and for x
// outside.
double exact_exp(double x);

// sin x and cos x for every double x in [0, sincos_domain_high]; NaN for NaN
// and for x outside.
void exact_sincos(double x, double& sine, double& cosine);

// Many arguments a call: result[i] = exact_exp(x[i]), and likewise for
// sincos, for i < count. Every variant gives the same bits.
using ExpLanes = void (*)(const double* x, double* result, int count);
using SincosLanes = void (*)(const double* x, double* sine, double* cosine, int count);

// A variant: the lanes for one instruction set.
struct ExactMathVariant {
  const char* name;  // "portable", "sse2", "avx", "avx2-fma", "avx512"
  ExpLanes exp;
  SincosLanes sincos;
};

// The fastest variant that runs here, the last of exact_math_variants_here().
ExactMathVariant fastest_exact_math();

// Every variant this build has and this processor runs, slowest first (the
// portable one always, the fastest last), listed once: the processor is
// asked on the first call.
const std::vector<ExactMathVariant>& exact_math_variants_here();
