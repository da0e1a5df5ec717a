// The walk over every offset the bank's terms take at one rate, for the
// tests and benchmarks that need the arguments the bank gives exp and sincos:
// for each band from first_band on, u = (d / sr) / T at every distance
// d = 0 .. M (the band's half-length, or max_distance where that is smaller),
// formed by band_term.h's own function, so that envelope_exponent(u) and
// term_phase(u) are the bank's arguments bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "band_bank.h"
#include "band_term.h"

struct BankOffset {
  int band;
  double period_s;        // T = 1 / f(band)
  std::int64_t distance;  // d >= 0, in samples
  double u;               // (d / sr) / T
};

// Calls visit(const BankOffset&) for each offset, band by band, d rising.
template <typename Visit>
void for_each_bank_offset(double sample_rate, Visit visit, int first_band = 0,
                          std::int64_t max_distance = std::numeric_limits<std::int64_t>::max()) {
  const double reach = wavelet_reach_periods();
  for (int band = first_band; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t last =
        std::min<std::int64_t>(wavelet_half_length(reach, period_s, sample_rate), max_distance);
    for (std::int64_t d = 0; d <= last; ++d) {
      visit(BankOffset{band, period_s, d,
                       offset_in_periods(static_cast<double>(d), sample_rate, period_s)});
    }
  }
}
