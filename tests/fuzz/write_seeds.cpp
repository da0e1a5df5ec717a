// Writes the fuzzer's seed corpus: small files in the layouts common tools
// produce, made here byte by byte.
// Usage: write_seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "wav_bytes.h"

namespace {

Bytes format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
             std::uint32_t size) {
  return chunk("fmt ", format_body(tag, channels, rate, bits, size));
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
      {"pcm24-stereo", riff_wave(format(1, 2, 8000, 24, 16) + chunk("data", prefix(pcm16, 60)))},
      {"pcm8", riff_wave(format(1, 1, 8000, 8, 16) + chunk("data", prefix(pcm16, 32)))},
      {"extensible-pcm16-6ch",
       riff_wave(chunk("fmt ", extensible_format_body(1, 6, 8000, 16)) + chunk("data", pcm16))},
      {"rf64-float64", riff_wave(chunk("ds64", ds64_body(48)) + format(3, 1, 8000, 64, 16) +
                                 with_u32_at(floats(12), 4, 0xFFFFFFFF))},
      {"ffmpeg-pipe-pcm16",
       riff_wave(format(1, 2, 8000, 16, 16) + with_u32_at(chunk("data", pcm16), 4, 0xFFFFFFFF))},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
