// The lane sums in plain C++: the variant for every target.
#include "band_term.h"
#include "lane_sums.h"

void sum_lanes_portable(const double* envelope, const double* cos_phase, const double* sin_phase,
                        const float* rows_low, const float* rows_high, int terms, GroupSums& sums) {
  for (int t = 0; t < terms; ++t) {
    for (int lane = 0; lane < quad_lanes; ++lane) {
      add_term(sums.re[lane], sums.im[lane], envelope[t], cos_phase[t], sin_phase[t],
               static_cast<double>(rows_low[t * quad_lanes + lane]));
      add_term(sums.re[quad_lanes + lane], sums.im[quad_lanes + lane], envelope[t], cos_phase[t],
               sin_phase[t], static_cast<double>(rows_high[t * quad_lanes + lane]));
    }
  }
}
