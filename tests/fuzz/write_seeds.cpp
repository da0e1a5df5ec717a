// Writes the fuzzer's seed corpus: small files in the layouts common tools
// produce, made here byte by byte.
// Usage: write_seeds FOLDER
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "wav_bytes.h"

namespace {

Bytes chunk(const char (&id)[5], const Bytes& body) {
  Bytes out;
  append_chunk(out, id, body);
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes prefix(Bytes bytes, std::size_t size) {
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

// A format chunk with any tag and sample width.
Bytes format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
             std::uint32_t size) {
  Bytes body;
  append_u16(body, tag);
  append_u16(body, channels);
  append_u32(body, rate);
  append_u32(body, rate * channels * bits / 8);
  append_u16(body, static_cast<std::uint16_t>(channels * bits / 8));
  append_u16(body, bits);
  body.resize(size, 0);
  return chunk("fmt ", body);
}

Bytes floats(int count) {
  std::vector<float> samples;
  for (int i = 0; i < count; ++i) samples.push_back(static_cast<float>((i % 7) - 3) / 4.0f);
  Bytes body;
  append_floats(body, samples);
  return chunk("data", body);
}

Bytes fact(std::uint32_t frames) {
  Bytes body;
  append_u32(body, frames);
  return chunk("fact", body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  Bytes pcm16;
  for (int i = 0; i < 32; ++i) append_u16(pcm16, static_cast<std::uint16_t>(i * 997));
  Bytes peak;
  for (std::uint32_t value : {1u, 0u, 0x3F000000u /* 0.5 */, 3u}) append_u32(peak, value);
  const std::vector<std::pair<const char*, Bytes>> seeds = {
      {"canonical-16", riff_wave(format(3, 1, 44100, 32, 16) + floats(16))},
      {"sox-style-128",
       prefix(riff_wave(format(3, 1, 48000, 32, 18) + fact(64) + floats(64)), 128)},
      {"scipy-style-128",
       prefix(riff_wave(format(3, 2, 22050, 32, 18) + fact(32) + floats(64)), 128)},
      {"pcm16", riff_wave(format(1, 1, 8000, 16, 16) + chunk("data", pcm16))},
      {"libsndfile-style",
       riff_wave(format(3, 1, 96000, 32, 16) + fact(16) + chunk("PEAK", peak) + floats(16))},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
