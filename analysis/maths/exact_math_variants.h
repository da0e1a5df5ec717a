// Every variant of the exact exp and sincos lanes, for the dispatch, the
// tests and the benchmarks. Each variant is defined only in builds that have
// its file (see TONMIRA_X86_64); exact_math_variants_here() lists those
// the processor runs.
#pragma once

#include "exact_math.h"

void exp_lanes_portable(const double* x, double* result, int count);
void sincos_lanes_portable(const double* x, double* sine, double* cosine, int count);
void exp_lanes_sse2(const double* x, double* result, int count);
void sincos_lanes_sse2(const double* x, double* sine, double* cosine, int count);
void exp_lanes_avx(const double* x, double* result, int count);
void sincos_lanes_avx(const double* x, double* sine, double* cosine, int count);
void exp_lanes_avx2_fma(const double* x, double* result, int count);
void sincos_lanes_avx2_fma(const double* x, double* sine, double* cosine, int count);
void exp_lanes_avx512(const double* x, double* result, int count);
void sincos_lanes_avx512(const double* x, double* sine, double* cosine, int count);

// The fast path alone (portable form): each lane's result as the fast path
// rounds it, and whether the rounding test decided it; undecided lanes would
// go to the accurate path. For the tests of the rounding test.
void exp_lanes_fast_only_portable(const double* x, double* result, bool* decided, int count);
void sincos_lanes_fast_only_portable(const double* x, double* sine, double* cosine, bool* decided,
                                     int count);
