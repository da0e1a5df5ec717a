#include "exact_math_arguments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "band_term.h"
#include "bank_offsets.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

void sort_unique(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

// x and its two neighbours, those within [low, high].
void add_with_neighbours(std::vector<double>& values, double x, double low, double high) {
  for (const double y : {std::nextafter(x, -infinity), x, std::nextafter(x, infinity)}) {
    if (y >= low && y <= high) values.push_back(y);
  }
}

// Edges of [0, high] in magnitude, signed by `sign`.
std::vector<double> magnitude_edges(double high, double step, double sign) {
  const double low = 0.0;
  std::vector<double> magnitudes = {std::numeric_limits<double>::denorm_min(),
                                    2 * std::numeric_limits<double>::denorm_min(),
                                    0x1.23456789abcdp-1030,
                                    std::numeric_limits<double>::min(),
                                    0x1p-100,
                                    0x1p-60};
  for (const double x : {0x1p-27, 0x1p-26, 0x1p-28, 0x1p-53, 0x1p-54, 0x1p-55, 0x1p-1022, high}) {
    add_with_neighbours(magnitudes, x, low, high);
  }
  // The doubles nearest k * step and (k + 1/2) * step.
  for (int half_steps = 1; half_steps * step / 2 <= high; ++half_steps) {
    add_with_neighbours(magnitudes, half_steps * (step / 2), low, high);
  }
  std::vector<double> values;
  for (const double m : magnitudes) {
    if (m > 0.0) values.push_back(sign * m);
  }
  sort_unique(values);
  values.push_back(0.0);
  values.push_back(-0.0);
  return values;
}

// Uniform over [0, 1): 53 random bits.
double unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// Magnitudes up to `high`: uniform for even i, log-uniform for odd i (a
// random binade from 2^-70 up, then a random significand).
std::vector<double> random_magnitudes(std::size_t count, std::uint64_t seed, double high) {
  std::mt19937_64 random(seed);
  const int top_binade = std::ilogb(high);
  std::vector<double> values;
  values.reserve(count);
  while (values.size() < count) {
    double x;
    if (values.size() % 2 == 0) {
      x = unit(random) * high;
    } else {
      const int binade =
          -70 + static_cast<int>(random() % static_cast<std::uint64_t>(top_binade + 71));
      x = std::ldexp(1.0 + unit(random), binade);
    }
    if (x <= high) values.push_back(x);
  }
  return values;
}

}  // namespace

BankArguments bank_arguments(const std::vector<int>& sample_rates) {
  BankArguments arguments{{}, {}, 0};
  for (const int sample_rate : sample_rates) {
    for_each_bank_offset(sample_rate, [&](const BankOffset& offset) {
      arguments.exponents.push_back(envelope_exponent(offset.u));
      arguments.phases.push_back(term_phase(offset.u));
      ++arguments.term_count;
    });
  }
  sort_unique(arguments.exponents);
  sort_unique(arguments.phases);
  return arguments;
}

std::vector<double> every_nth(const std::vector<double>& values, std::size_t stride) {
  std::vector<double> picked;
  for (std::size_t i = 0; i < values.size(); i += stride) picked.push_back(values[i]);
  return picked;
}

std::vector<double> edge_exponents() {
  return magnitude_edges(-exp_domain_low, std::numbers::ln2 / 256, -1.0);
}

std::vector<double> edge_phases() {
  return magnitude_edges(sincos_domain_high, std::numbers::pi / 512, 1.0);
}

std::vector<double> outside_exponents() {
  return {not_a_number,
          -not_a_number,
          infinity,
          -infinity,
          std::numeric_limits<double>::denorm_min(),
          1.0,
          std::nextafter(exp_domain_low, -infinity),
          -5.0,
          -1e300};
}

std::vector<double> outside_phases() {
  return {not_a_number,
          -not_a_number,
          infinity,
          -infinity,
          -std::numeric_limits<double>::denorm_min(),
          -1.0,
          std::nextafter(sincos_domain_high, infinity),
          20.0,
          1e300};
}

std::vector<double> random_exponents(std::size_t count, std::uint64_t seed) {
  std::vector<double> values = random_magnitudes(count, seed, -exp_domain_low);
  for (double& x : values) x = -x;
  return values;
}

std::vector<double> random_phases(std::size_t count, std::uint64_t seed) {
  return random_magnitudes(count, seed, sincos_domain_high);
}
