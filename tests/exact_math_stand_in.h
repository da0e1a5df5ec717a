// STAND-IN until the analysis declares these (exact_math.h and
// exact_math_variants.h there): every variant of the exact functions' lanes
// this processor runs, and the fast path alone with its rounding test's
// verdict per lane. exact_math_stand_in.cpp defines them from what the
// analysis has now (its fastest variant; no lane left to the accurate path).
#pragma once

#include <vector>

#include "exact_math.h"

std::vector<ExactMathKernels> exact_math_kernels_here();

void exp_lanes_fast_only_portable(const double* x, double* result, bool* decided, int count);
void sincos_lanes_fast_only_portable(const double* x, double* sine, double* cosine, bool* decided,
                                     int count);
