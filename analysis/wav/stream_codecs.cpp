// The stream codecs' rows: each one's layout as the reader's blocks, its
// decoder over whole blocks, and what a final block cut short holds. The
// reader's block is the codec's smallest whole unit of codes: a 65-byte GSM
// block of two frames, `bits` bytes of eight G.726 codes, one byte of G.721,
// G.722 or Yamaha codes. Every decoder writes 16-bit samples,
// divided here by 2^15 as for G.711.
#include "stream_codecs.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// What a format with the wrong channel count lacks, or "" when it has
// between 1 and `most` channels.
std::string channels_refused(const Format& format, int most) {
  if (format.channels == 0) return "needs a channel count, and the format has none";
  if (format.channels > most) {
    return std::string("has ") + (most == 1 ? "one channel" : "one or two channels") + ", not " +
           std::to_string(format.channels);
  }
  return {};
}

// What a format with another bit count than `fewest`..`most` lacks, or "".
std::string bits_refused(const Format& format, int fewest, int most) {
  if (format.bits_per_sample >= fewest && format.bits_per_sample <= most) return {};
  return "has " +
         (fewest == most ? std::to_string(fewest)
                         : std::to_string(fewest) + " to " + std::to_string(most)) +
         " bits a sample, not " + std::to_string(format.bits_per_sample);
}

template <std::size_t count>
void to_floats(const std::array<std::int16_t, count>& pcm, float* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = from_16_bit(pcm[i]);
}

// GSM 06.10 in Microsoft's packing: 65 bytes hold two 160-sample frames,
// the first in bits 0..259, the second from bit 260.
constexpr std::uint64_t gsm_first_frame_bytes = 33;  // bits 0..259 lie in these

StreamLayout gsm610_layout(const Format& format) {
  StreamLayout layout{gsm_wav49_block_bytes, gsm_wav49_block_samples, 0, channels_refused(format, 1)};
  if (layout.refused.empty() && format.block_align != gsm_wav49_block_bytes) {
    layout.refused = "needs a block alignment of 65, not " + std::to_string(format.block_align);
  }
  // The extension's samples per block, where the format has one (the tools
  // write it, and sox and libsndfile refuse another figure).
  if (layout.refused.empty() && format.samples_per_block >= 0 &&
      format.samples_per_block != std::int64_t{gsm_wav49_block_samples}) {
    layout.refused =
        "needs 320 samples a block, not " + std::to_string(format.samples_per_block);
  }
  return layout;
}

void decode_gsm610(const Recording&, const unsigned char* bytes, std::size_t blocks, float* out,
                   DecoderState& state) {
  std::array<std::int16_t, gsm_wav49_block_samples> pcm;
  for (std::size_t block = 0; block < blocks; ++block) {
    gsm_decode_wav49_block(state.gsm, bytes + block * gsm_wav49_block_bytes, pcm.data());
    to_floats(pcm, out + block * gsm_wav49_block_samples);
  }
}

// The first frame of a block cut after its 33rd byte is whole.
std::int64_t gsm610_partial_frames(const Recording&, std::uint64_t bytes) {
  return bytes >= gsm_first_frame_bytes ? std::int64_t{gsm_frame_samples} : 0;
}

// G.721 as libsndfile writes it: 4-bit codes, two a byte.
constexpr std::uint32_t g721_bits = 4;

StreamLayout g721_layout(const Format& format) {
  std::string refused = channels_refused(format, 1);
  if (refused.empty()) refused = bits_refused(format, g721_bits, g721_bits);
  return {1, 2, g721_bits, refused};
}

void decode_g721(const Recording&, const unsigned char* bytes, std::size_t blocks, float* out,
                 DecoderState& state) {
  std::array<std::int16_t, 2> pcm;
  for (std::size_t block = 0; block < blocks; ++block) {
    g721_decode_byte(state.g726, bytes[block], pcm.data());
    to_floats(pcm, out + 2 * block);
  }
}

std::int64_t no_partial_frames(const Recording&, std::uint64_t) { return 0; }

// G.726 as ffmpeg writes it: `bits` bytes hold 8 codes, most significant
// bit first; a cut group holds its whole codes.
constexpr int g726_fewest_bits = 2;
constexpr int g726_most_bits = 5;
constexpr std::int64_t g726_group_codes = 8;

StreamLayout g726_layout(const Format& format) {
  std::string refused = channels_refused(format, 1);
  if (refused.empty()) refused = bits_refused(format, g726_fewest_bits, g726_most_bits);
  return {format.bits_per_sample, g726_group_codes, format.bits_per_sample, refused};
}

void decode_g726(const Recording& recording, const unsigned char* bytes, std::size_t blocks,
                 float* out, DecoderState& state) {
  const auto bits = static_cast<int>(recording.code_bits);
  std::array<std::int16_t, g726_group_codes> pcm;
  for (std::size_t block = 0; block < blocks; ++block) {
    g726_decode_group(state.g726, bits, bytes + block * recording.code_bits, pcm.data());
    to_floats(pcm, out + block * g726_group_codes);
  }
}

std::int64_t g726_partial_frames(const Recording& recording, std::uint64_t bytes) {
  return static_cast<std::int64_t>(8 * bytes / recording.code_bits);
}

// G.722 as ffmpeg writes it: a byte per two 16 kHz samples.
StreamLayout g722_layout(const Format& format) {
  return {1, 2, 0, channels_refused(format, 1)};
}

void decode_g722(const Recording&, const unsigned char* bytes, std::size_t blocks, float* out,
                 DecoderState& state) {
  constexpr std::size_t piece = 512;
  std::array<std::int16_t, 2 * piece> pcm;
  for (std::size_t done = 0; done < blocks; done += piece) {
    const std::size_t count = std::min(piece, blocks - done);
    g722_decode(state.g722, bytes + done, count, pcm.data());
    for (std::size_t i = 0; i < 2 * count; ++i) out[2 * done + i] = from_16_bit(pcm[i]);
  }
}

// Yamaha ADPCM as ffmpeg writes it: 4-bit codes, a byte per two mono
// frames or one stereo frame. Like ffmpeg, the reader takes the codes as
// 4-bit whatever the format's bit count and block alignment say.
StreamLayout yamaha_adpcm_layout(const Format& format) {
  return {1, format.channels == 2 ? 1 : 2, 0, channels_refused(format, 2)};
}

void decode_yamaha_adpcm(const Recording& recording, const unsigned char* bytes,
                         std::size_t blocks, float* out, DecoderState& state) {
  constexpr std::size_t piece = 512;
  std::array<std::int16_t, 2 * piece> pcm;
  for (std::size_t done = 0; done < blocks; done += piece) {
    const std::size_t count = std::min(piece, blocks - done);
    if (recording.channels == 2) {
      yamaha_decode_stereo(state.yamaha[0], state.yamaha[1], bytes + done, count, pcm.data());
    } else {
      yamaha_decode_mono(state.yamaha[0], bytes + done, count, pcm.data());
    }
    for (std::size_t i = 0; i < 2 * count; ++i) out[2 * done + i] = from_16_bit(pcm[i]);
  }
}

}  // namespace

const StreamCodec gsm610_codec = {"GSM 06.10", gsm610_layout, decode_gsm610,
                                  gsm610_partial_frames};
const StreamCodec g721_codec = {"G.721", g721_layout, decode_g721, no_partial_frames};
const StreamCodec g726_codec = {"G.726", g726_layout, decode_g726, g726_partial_frames};
const StreamCodec g722_codec = {"G.722", g722_layout, decode_g722, no_partial_frames};
const StreamCodec yamaha_adpcm_codec = {"Yamaha ADPCM", yamaha_adpcm_layout, decode_yamaha_adpcm,
                                        no_partial_frames};
