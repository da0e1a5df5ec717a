// Reproducible signals for tests and benchmarks.
#pragma once

#include <cstddef>
#include <vector>

// amplitude * sin(2 pi f i / sr), i = 0 .. count - 1.
std::vector<float> sine(double frequency_hz, double amplitude, int sample_rate, int count);

// Uniform in [-amplitude, amplitude), from a fixed seed.
std::vector<float> noise(std::size_t count, unsigned seed, float amplitude);
