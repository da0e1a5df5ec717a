// The bank applied at one position, term by term, exactly as defined:
//   T = 1 / f(i) s, M = trunc(K * T * sr) samples
//   for k = -M .. M with j = center + k inside [0, count):
//     u = (k / sr) / T                       offset in periods
//     g = (1 / sqrt(2 pi)) * exp(-0.5 * u^2)
//     w = g * samples[j],  theta = 2 pi * u
//     re += w * cos(theta),  im += w * sin(theta)
//   out[i] = (1 / sqrt(T)) * sqrt(re^2 + im^2)
// Offsets outside the stretch add nothing, so only those inside are visited.
// Any faster evaluation must reproduce these bits.
#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "band_bank.h"

void analyse_bands(const float* samples, std::int32_t center, std::int32_t count,
                   std::int32_t sample_rate, BandMagnitudes& out) {
  const double reach = kernel_reach_periods();
  const double sr = static_cast<double>(sample_rate);
  const double envelope_peak = 1.0 / std::sqrt(two_pi);

  for (int band = 0; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t half_length = kernel_half_length(reach, period_s, sr);

    // k ranges over [-M, M] intersected with [-center, count - 1 - center].
    const std::int64_t k_first = std::max<std::int64_t>(-half_length, -std::int64_t{center});
    const std::int64_t k_last =
        std::min<std::int64_t>(half_length, std::int64_t{count} - 1 - center);

    double re = 0.0;
    double im = 0.0;
    for (std::int64_t k = k_first; k <= k_last; ++k) {
      const double u = (static_cast<double>(k) / sr) / period_s;
      const double g = envelope_peak * std::exp(-0.5 * (u * u));
      const double w = g * static_cast<double>(samples[center + k]);
      const double theta = two_pi * u;
      re = re + w * std::cos(theta);
      im = im + w * std::sin(theta);
    }
    out[band] = (1.0 / std::sqrt(period_s)) * std::sqrt(re * re + im * im);
  }
}
