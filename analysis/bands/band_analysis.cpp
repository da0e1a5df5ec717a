// The bank applied at one position, term by term, exactly as defined:
//   T = 1 / f(i) s, M = trunc(K * T * sr) samples
//   for k = -M .. M with j = center + k inside [0, count):
//     add the term at offset k for samples[j]   (band_term.h)
//   out[i] = (1 / sqrt(T)) * sqrt(re^2 + im^2)
// Offsets outside the stretch add nothing, so only those inside are visited.
// Any faster evaluation must reproduce these bits.
#include <algorithm>

#include "analysis.h"
#include "band_bank.h"
#include "band_term.h"

void analyse_bands(const float* samples, std::int32_t center, std::int32_t count,
                   std::int32_t sample_rate, BandMagnitudes& out) {
  const double reach = wavelet_reach_periods();
  const double sr = static_cast<double>(sample_rate);

  for (int band = 0; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t half_length = wavelet_half_length(reach, period_s, sr);

    // k ranges over [-M, M] intersected with [-center, count - 1 - center].
    const std::int64_t k_first = std::max<std::int64_t>(-half_length, -std::int64_t{center});
    const std::int64_t k_last =
        std::min<std::int64_t>(half_length, std::int64_t{count} - 1 - center);

    double re = 0.0;
    double im = 0.0;
    for (std::int64_t k = k_first; k <= k_last; ++k) {
      const BandTerm term = band_term(k, sr, period_s);
      add_term(re, im, term.envelope, term.cos_phase, term.sin_phase,
               static_cast<double>(samples[center + k]));
    }
    out[band] = band_magnitude(re, im, period_s);
  }
}
