// The accurate path behind exact_exp and exact_sincos: slow, and correct for
// every argument by construction, with no list of hard cases. The fast path
// sends here the few arguments whose rounding it cannot decide.
#pragma once

// e^x for every double x in [-4.7, 0]; NaN for NaN and for x outside.
double accurate_exp(double x);

// sin x and cos x for every double x in [0, 19.1]; NaN for NaN and for x
// outside.
void accurate_sincos(double x, double& sine, double& cosine);
