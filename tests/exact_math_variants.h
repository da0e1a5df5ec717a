// Every variant of the exact functions' lanes that this processor runs.
#pragma once

#include <vector>

#include "exact_math.h"

std::vector<ExactMathKernels> exact_math_variants_here();
