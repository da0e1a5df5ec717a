// Writes the demo recording: one second of 44100 Hz mono float, an A major
// chord (A3, C#4, E4, each with two overtones) and a click at the middle,
// so the picture shows steady bands and a vertical stripe.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int sample_rate = 44100;
constexpr int sample_count = sample_rate;

void put_u16(std::vector<unsigned char>& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void put_id(std::vector<unsigned char>& out, const char* id) { out.insert(out.end(), id, id + 4); }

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

  const auto data_size = static_cast<std::uint32_t>(samples.size() * 4);
  std::vector<unsigned char> out;
  put_id(out, "RIFF");
  put_u32(out, 36 + data_size);
  put_id(out, "WAVE");
  put_id(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 3);  // IEEE float
  put_u16(out, 1);
  put_u32(out, sample_rate);
  put_u32(out, sample_rate * 4);
  put_u16(out, 4);
  put_u16(out, 32);
  put_id(out, "data");
  put_u32(out, data_size);
  for (float sample : samples) {
    std::uint32_t bits;
    std::memcpy(&bits, &sample, 4);
    put_u32(out, bits);
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
    std::perror(argv[1]);
    return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
