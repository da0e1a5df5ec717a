#include "signals.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "analysis.h"

std::vector<float> sine(double frequency_hz, double amplitude, int sample_rate, int count) {
  std::vector<float> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    out[static_cast<std::size_t>(i)] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency_hz * i / sample_rate));
  }
  return out;
}

std::vector<float> noise(std::size_t count, unsigned seed, float amplitude) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
  std::vector<float> out(count);
  for (float& sample : out) sample = uniform(random);
  return out;
}

int bit_identity_count(int sample_rate) { return 2 * sweep_half_stretch(sample_rate); }

std::vector<NamedSignal> bit_identity_signals(std::size_t count) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float subnormal = std::numeric_limits<float>::denorm_min();
  std::vector<float> outer_only(count, 0.0f);
  outer_only.front() = 0.7f;
  outer_only.back() = -0.3f;
  std::vector<float> extremes = noise(count, 7, 1.0f);
  const float specials[] = {0.0f, -0.0f, subnormal, -subnormal, 0x1p100f, 0x1p-100f, -0x1p100f};
  for (std::size_t i = 0; i < extremes.size(); i += 3) extremes[i] = specials[(i / 3) % 7];
  std::vector<float> non_finite = noise(count, 11, 1.0f);
  non_finite[count / 3] = nan;
  non_finite[count / 2] = inf;
  non_finite[2 * count / 3] = -inf;
  return {{"noise", noise(count, 3, 1.0f)},
          {"energy only at the ends", outer_only},
          {"extreme values", extremes},
          {"NaN and infinities", non_finite},
          {"silence", std::vector<float>(count, 0.0f)}};
}
