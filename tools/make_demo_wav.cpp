// Writes the demo recording: one second of 44100 Hz mono float, an A major
// chord (A3, C#4, E4, each with two overtones) and a click at the middle,
// so the picture shows steady bands and a vertical stripe.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "wav_bytes.h"

namespace {

constexpr int sample_rate = 44100;
constexpr int sample_count = sample_rate;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
    return 2;
  }
  const double chord_hz[] = {220.0, 277.18, 329.63};
  std::vector<float> samples(sample_count);
  for (int i = 0; i < sample_count; ++i) {
    const double t = static_cast<double>(i) / sample_rate;
    double sum = 0.0;
    for (double f : chord_hz) {
      for (int harmonic = 1; harmonic <= 3; ++harmonic) {
        sum += 0.03 / harmonic * std::sin(2.0 * std::numbers::pi * f * harmonic * t);
      }
    }
    samples[static_cast<std::size_t>(i)] = static_cast<float>(sum);
  }
  // A click a little after the middle: a short full-scale pulse.
  for (int i = 0; i < 4; ++i) samples[sample_count / 2 + 200 + i] = 0.95f;

  const Bytes out = canonical_wav(sample_rate, samples);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
    std::perror(argv[1]);
    return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
