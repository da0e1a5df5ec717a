// The accurate path behind exact_exp and exact_sincos: slow, and correct for
// every argument by construction, with no list of hard cases. The fast path
// sends here the few arguments whose rounding it cannot decide.
#pragma once

#include "exact_math.h"

// exact_exp's and exact_sincos's values on the same domains (exact_math.h).
double accurate_exp(double x);
void accurate_sincos(double x, double& sine, double& cosine);
