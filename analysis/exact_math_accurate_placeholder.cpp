// TEMPORARY stand-in until the accurate path lands: NaN, so that any lane
// reaching it shows.
#include <limits>

#include "exact_math_accurate.h"

double accurate_exp(double) { return std::numeric_limits<double>::quiet_NaN(); }

void accurate_sincos(double, double& sine, double& cosine) {
  sine = cosine = std::numeric_limits<double>::quiet_NaN();
}
