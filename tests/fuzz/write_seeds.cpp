// Writes the fuzzer's seed corpus: small files in the layouts common tools
// produce, made here byte by byte.
// Usage: write_seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

void put16(Bytes& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(v >> shift);
}
Bytes chunk(const char* id, const Bytes& body) {
  Bytes out(id, 4);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() % 2 == 1) out += '\0';
  return out;
}
Bytes format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
             std::size_t size) {
  Bytes body;
  put16(body, tag);
  put16(body, channels);
  put32(body, rate);
  put32(body, rate * channels * bits / 8);
  put16(body, static_cast<std::uint16_t>(channels * bits / 8));
  put16(body, bits);
  body.resize(size, '\0');
  return chunk("fmt ", body);
}
Bytes floats(int count) {
  Bytes body;
  for (int i = 0; i < count; ++i) {
    const float sample = static_cast<float>((i % 7) - 3) / 4.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &sample, 4);
    put32(body, bits);
  }
  return body;
}
Bytes fact(std::uint32_t frames) {
  Bytes body;
  put32(body, frames);
  return chunk("fact", body);
}
Bytes riff(const Bytes& chunks) {
  Bytes out = "RIFF";
  put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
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
  for (int i = 0; i < 32; ++i) put16(pcm16, static_cast<std::uint16_t>(i * 997));
  Bytes peak;
  put32(peak, 1);
  put32(peak, 0);
  put32(peak, 0x3F000000);  // 0.5
  put32(peak, 3);
  const std::vector<std::pair<const char*, Bytes>> seeds = {
      {"canonical-16", riff(format(3, 1, 44100, 32, 16) + chunk("data", floats(16)))},
      {"sox-style-128",
       riff(format(3, 1, 48000, 32, 18) + fact(64) + chunk("data", floats(64))).substr(0, 128)},
      {"scipy-style-128",
       riff(format(3, 2, 22050, 32, 18) + fact(32) + chunk("data", floats(64))).substr(0, 128)},
      {"pcm16", riff(format(1, 1, 8000, 16, 16) + chunk("data", pcm16))},
      {"libsndfile-style",
       riff(format(3, 1, 96000, 32, 16) + fact(16) + chunk("PEAK", peak) + chunk("data", floats(16)))},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  return 0;
}
