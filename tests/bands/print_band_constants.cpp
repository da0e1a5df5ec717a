// Prints the band bank's constants as analysis/include/band_bank.h holds them, from
// MPFR's correctly rounded values: f(b) = RN(RN(2^RN(b * 25 / 1200)) * 110)
// for the 240 bands (pow correctly rounded at its double argument, then the
// double product), and RN(ln RN(0.01)).
#include <cstdio>

#include "band_bank.h"
#include "mpfr_oracle.h"

int main() {
  MpfrOracle mpfr;
  std::printf("inline constexpr double band_frequencies_hz[BAND_COUNT] = {\n");
  for (int band = 0; band < BAND_COUNT; ++band) {
    const double exponent = band * cents_per_band / cents_per_octave;
    const double frequency_hz = mpfr.pow(2.0, exponent) * base_frequency_hz;
    char text[32];
    std::snprintf(text, sizeof text, "%a,", frequency_hz);
    std::printf(band % 4 == 0 ? "    %-24s" : band % 4 == 3 ? "%s\n" : "%-24s", text);
  }
  std::printf("};\n");
  std::printf("inline constexpr double ln_envelope_cutoff = %a;\n", mpfr.log(envelope_cutoff));
}
