#include "signals.h"

#include <cmath>
#include <numbers>
#include <random>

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
