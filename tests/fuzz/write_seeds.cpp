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

constexpr ByteOrder rifx = ByteOrder::big;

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

// `blocks` ADPCM blocks of `block_align` bytes with plausible headers:
// IMA's step index and Microsoft's predictor in range.
Bytes adpcm(int blocks, std::size_t block_align, bool ima, std::size_t channels) {
  Bytes out;
  for (int block = 0; block < blocks; ++block) {
    for (std::size_t at = 0; at < block_align; ++at) {
      out.push_back(
          static_cast<unsigned char>((at * 37 + static_cast<std::size_t>(block) * 11) & 0xFF));
    }
    unsigned char* header = out.data() + static_cast<std::size_t>(block) * block_align;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      if (ima) {
        header[4 * channel + 2] = static_cast<unsigned char>(20 + 10 * channel);
      } else {
        header[channel] = static_cast<unsigned char>(channel + 1);
      }
    }
  }
  return out;
}

// Codes of a stream codec: bytes of every value, in no encoder's order.
Bytes codes(std::size_t count) {
  Bytes out;
  for (std::size_t at = 0; at < count; ++at) out.push_back(static_cast<unsigned char>(at * 73 + 19));
  return chunk("data", out);
}

Bytes stream_codec(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t block_align, std::uint16_t bits, const Bytes& extension,
                   std::size_t data_bytes) {
  return riff_wave(chunk("fmt ", codec_format_body(tag, channels, rate, block_align, bits, extension)) +
                   codes(data_bytes));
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
      {"alaw", riff_wave(format(6, 1, 8000, 8, 18) + fact(64) + chunk("data", pcm16))},
      {"mulaw-stereo", riff_wave(format(7, 2, 8000, 8, 18) + fact(32) + chunk("data", pcm16))},
      {"pcm40", riff_wave(format(1, 1, 8000, 40, 16) + chunk("data", prefix(pcm16, 60)))},
      {"pcm64-extensible",
       riff_wave(chunk("fmt ", extensible_format_body(1, 1, 8000, 64)) + chunk("data", pcm16))},
      {"ima-adpcm-mono", riff_wave(chunk("fmt ", ima_adpcm_format_body(1, 8000, 36, 65)) +
                                   fact(130) + chunk("data", adpcm(2, 36, true, 1)))},
      {"ima-adpcm-stereo", riff_wave(chunk("fmt ", ima_adpcm_format_body(2, 8000, 40, 33)) +
                                     chunk("data", adpcm(3, 40, true, 2)))},
      {"ms-adpcm-mono", riff_wave(chunk("fmt ", ms_adpcm_format_body(1, 8000, 39, 66)) + fact(132) +
                                  chunk("data", adpcm(2, 39, false, 1)))},
      {"ms-adpcm-stereo", riff_wave(chunk("fmt ", ms_adpcm_format_body(2, 8000, 30, 18)) +
                                    chunk("data", adpcm(3, 30, false, 2)))},
      {"mp3-not-decoded", riff_wave(format(0x55, 2, 44100, 0, 30) + fact(64) + floats(16))},
      // RIFX rates stay below the fuzzer's fold (it looks for little-endian rates).
      {"rifx-pcm16", riff_wave(chunk("fmt ", big_endian_words(format_body(1, 1, 1000, 16)), rifx) +
                                   chunk("data", pcm16, rifx),
                               rifx)},
      {"rifx-float-list",
       riff_wave(chunk("fmt ", big_endian_words(format_body(3, 2, 900, 32, 18)), rifx) +
                     chunk("LIST", Bytes(9, 'x'), rifx) + chunk("data", pcm16, rifx),
                 rifx)},
      {"rifx-ima-adpcm",
       riff_wave(chunk("fmt ", big_endian_words(ima_adpcm_format_body(1, 1000, 36, 65)), rifx) +
                     chunk("data", adpcm(2, 36, true, 1), rifx),
                 rifx)},
      {"w64-pcm16",
       w64_wave(w64_chunk("fmt ", format_body(1, 2, 8000, 16)) + w64_chunk("data", pcm16))},
      {"w64-ima-adpcm", w64_wave(w64_chunk("junk", Bytes(3, 0)) +
                                 w64_chunk("fmt ", ima_adpcm_format_body(1, 8000, 36, 65)) +
                                 w64_chunk("data", adpcm(2, 36, true, 1)))},
      {"gsm610", stream_codec(0x31, 1, 8000, 65, 0, {2, 0, 0x40, 0x01}, 3 * 65)},
      {"g721", stream_codec(0x40, 1, 8000, 64, 4, {2, 0, 0, 0}, 200)},
      {"g726-24k", stream_codec(0x45, 1, 8000, 3, 3, {0, 0}, 150)},
      {"g726-40k", stream_codec(0x45, 1, 8000, 5, 5, {0, 0}, 150)},
      {"g722", stream_codec(0x28F, 1, 16000, 1, 4, {0, 0}, 200)},
      {"yamaha-adpcm-stereo", stream_codec(0x20, 2, 22050, 1024, 4, {0, 0}, 300)},
      {"w64-ms-adpcm", w64_wave(w64_chunk("fmt ", ms_adpcm_format_body(2, 8000, 30, 18)) +
                                w64_chunk("data", adpcm(2, 30, false, 2)))},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
