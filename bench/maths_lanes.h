// The exp and sincos lanes a benchmark can choose by name: the program's own
// (exact_math.h) and the C library's, which give today's terms at today's
// cost, so that the band analysis's own work can be timed apart from the
// functions'.
#pragma once

#include <string>
#include <vector>

#include "exact_math.h"

// The C library's exp, and its sin and cos of one argument together (which
// GCC makes one sincos call).
ExactMathVariant libm_maths();

// The lanes a benchmark may name: the program's (each variant that runs
// here, by its own name) and "libm".
std::vector<ExactMathVariant> named_maths();

// The lanes of that name, or "fastest" (what the program takes); false if
// there are none here.
bool find_maths(const std::string& name, ExactMathVariant& out);
