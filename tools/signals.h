// Reproducible signals for tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// amplitude * sin(2 pi f i / sr), i = 0 .. count - 1.
std::vector<float> sine(double frequency_hz, double amplitude, int sample_rate, int count);

// Uniform in [-amplitude, amplitude), from a fixed seed.
std::vector<float> noise(std::size_t count, unsigned seed, float amplitude);

// The rates and signals the bit-identity checks cover: every rate the
// program meets in practice and the extremes it accepts, and signals that
// reach every path of the analysis (noise, energy only at both ends, extreme
// values, NaN and infinities, silence).
inline constexpr int bit_identity_rates[] = {1100, 8000, 22050, 44100, 48000, 96000, 192000};
struct NamedSignal {
  std::string name;
  std::vector<float> samples;
};
// Samples at `sample_rate` for the sweep's whole stretch, twice the
// 23.22 ms it reaches on either side of the middle.
int bit_identity_count(int sample_rate);
// The signals, `count` samples each (count >= 3).
std::vector<NamedSignal> bit_identity_signals(std::size_t count);
