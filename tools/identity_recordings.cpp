// Writes the recordings whose pictures must be the same bit for bit on
// every processor: each signal of the bit-identity table at each of its
// rates, as 32-bit float, and one recording of each encoding family the
// reader decodes (float, PCM of 8, 16, 24 and 32 bits, A-law, mu-law, IMA
// and Microsoft ADPCM, RIFX, Wave64). Each goes to OUTPUT_DIR/NAME/a.wav;
// the names are printed, one a line. scripts/test-aarch64.sh compares the
// pictures two builds draw of them.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "signals.h"
#include "wav_bytes.h"

namespace {

constexpr ByteOrder big = ByteOrder::big;

struct Recording {
  std::string name;
  Bytes file;
};

// A tone, its overtone and a little noise: every band has something to show.
std::vector<float> music(int sample_rate, int count, int channels) {
  const std::vector<float> tone = sine(440.0, 0.4, sample_rate, count * channels);
  const std::vector<float> overtone = sine(1320.0, 0.2, sample_rate, count * channels);
  const std::vector<float> hiss = noise(static_cast<std::size_t>(count * channels), 5, 0.05f);
  std::vector<float> out(tone.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = tone[i] + overtone[i] + hiss[i];
  return out;
}

// Signed PCM of `bits` (16, 24 or 32) in `order`, or 8-bit unsigned PCM.
Bytes pcm(const std::vector<float>& samples, int bits, ByteOrder order = ByteOrder::little) {
  Bytes out;
  const double scale = std::ldexp(1.0, bits - 1) - 1.0;
  for (const float sample : samples) {
    const auto value = static_cast<std::int64_t>(std::lround(sample * scale));
    const auto word = static_cast<std::uint32_t>(bits == 8 ? value + 128 : value);
    for (int i = 0; i < bits / 8; ++i) {
      const int byte = order == ByteOrder::little ? i : bits / 8 - 1 - i;
      out.push_back(static_cast<unsigned char>(word >> (8 * byte)));
    }
  }
  return out;
}

Bytes pcm_wave(const std::vector<float>& samples, int sample_rate, int bits) {
  return riff_wave(chunk("fmt ", format_body(1, 1, static_cast<std::uint32_t>(sample_rate),
                                             static_cast<std::uint16_t>(bits))) +
                   chunk("data", pcm(samples, bits)));
}

std::string slug(const std::string& name) {
  std::string out;
  for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return out;
}

std::vector<Recording> recordings() {
  std::vector<Recording> out;
  for (const int rate : bit_identity_rates) {
    const int count = bit_identity_count(rate);
    for (const NamedSignal& signal : bit_identity_signals(static_cast<std::size_t>(count))) {
      out.push_back({"table-" + std::to_string(rate) + "-" + slug(signal.name),
                     canonical_wav(static_cast<std::uint32_t>(rate), signal.samples)});
    }
  }

  constexpr int rate = 44100;
  constexpr int frames = 8192;
  const std::vector<float> mono = music(rate, frames, 1);
  out.push_back({"float-stereo", canonical_wav(rate, music(rate, frames, 2), 2)});
  for (const int bits : {8, 16, 24, 32}) {
    out.push_back({"pcm-" + std::to_string(bits), pcm_wave(mono, rate, bits)});
  }
  // Every byte is a G.711 code: the high bytes of the 16-bit samples will do.
  Bytes codes;
  const Bytes words = pcm(mono, 16);
  for (std::size_t at = 1; at < words.size(); at += 2) codes.push_back(words[at]);
  for (const auto& [name, tag] : {std::pair{"a-law", 6}, std::pair{"mu-law", 7}}) {
    out.push_back({name, riff_wave(chunk("fmt ", format_body(static_cast<std::uint16_t>(tag), 1,
                                                             rate, 8)) +
                                   chunk("data", codes))});
  }
  // 256-byte mono blocks at 8000 Hz: 505 samples each (IMA), 500 (Microsoft).
  out.push_back({"ima-adpcm", riff_wave(chunk("fmt ", ima_adpcm_format_body(1, 8000, 256, 505)) +
                                        chunk("data", adpcm_blocks(8, 256, 4, true)))});
  out.push_back({"ms-adpcm", riff_wave(chunk("fmt ", ms_adpcm_format_body(1, 8000, 256, 500)) +
                                       chunk("data", adpcm_blocks(8, 256, 7, false)))});
  out.push_back(
      {"rifx-pcm-16",
       riff_wave(chunk("fmt ", big_endian_words(format_body(1, 1, rate, 16)), big) +
                     chunk("data", pcm(mono, 16, big), big),
                 big)});
  out.push_back({"wave64-pcm-16", w64_wave(w64_chunk("fmt ", format_body(1, 1, rate, 16)) +
                                           w64_chunk("data", pcm(mono, 16)))});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  for (const Recording& recording : recordings()) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / recording.name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder / "a.wav", std::ios::binary);
    file.write(reinterpret_cast<const char*>(recording.file.data()),
               static_cast<std::streamsize>(recording.file.size()));
    if (error || !file) {
      std::fprintf(stderr, "could not write %s\n", (folder / "a.wav").c_str());
      return 1;
    }
    std::printf("%s\n", recording.name.c_str());
  }
  return 0;
}
