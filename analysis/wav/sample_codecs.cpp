// The encodings: which format tag decodes how, each encoding's block layout,
// and one decoder per encoding. Adding a codec takes four edits: its value
// in SampleEncoding (recording.h, in any place), its decoder, its row in
// `codecs` (how its data divide into blocks, the decoder, and whatever else
// it takes from the format chunk), and a case for its tag in encoding_of.
// The stream codecs' decoders and layouts are in stream_codecs.cpp.
//
// Integers are converted to double, divided there by a power of two (exact)
// and rounded to float. Up to 53 bits the double holds the integer exactly,
// so the sample is the float nearest to the quotient; wider PCM is rounded
// to double first, and those two roundings can give the float on the other
// side of the quotient. G.711 and ADPCM decode to 16-bit linear values
// first, which are then divided by 2^15, giving the same samples as sox and
// libsndfile.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "stream_codecs.h"
#include "wav_internal.h"

namespace {

constexpr std::uint16_t tag_unknown = 0;
constexpr std::uint16_t tag_pcm = 1;
constexpr std::uint16_t tag_ms_adpcm = 2;
constexpr std::uint16_t tag_ieee_float = 3;
constexpr std::uint16_t tag_alaw = 6;
constexpr std::uint16_t tag_mulaw = 7;
constexpr std::uint16_t tag_ima_adpcm = 0x11;
constexpr std::uint16_t tag_yamaha_adpcm = 0x20;
constexpr std::uint16_t tag_gsm610 = 0x31;
constexpr std::uint16_t tag_g721 = 0x40;
constexpr std::uint16_t tag_g726 = 0x45;
constexpr std::uint16_t tag_g722 = 0x28F;
constexpr std::uint16_t tag_extensible = 0xFFFE;

constexpr std::size_t extensible_min_body = 40;
constexpr std::size_t sub_format_offset = 24;
constexpr std::size_t samples_per_block_offset = 18;
constexpr std::size_t coefficient_count_offset = 20;
constexpr std::size_t coefficients_offset = 22;
constexpr std::size_t max_coefficient_pairs = 256;  // a block's predictor is one byte

Format parse_format(const std::vector<unsigned char>& body, bool big_endian) {
  Format format;
  const unsigned char* at = body.data();
  const std::size_t size = body.size();
  if (size < 8) return format;
  format.tag = read_u16(at, big_endian);
  format.channels = read_u16(at + 2, big_endian);
  format.sample_rate = read_u32(at + 4, big_endian);
  if (size >= 14) format.block_align = read_u16(at + 12, big_endian);
  if (size >= 16) format.bits_per_sample = read_u16(at + 14, big_endian);
  if (format.tag == tag_extensible) {
    // Its extension holds valid bits and a channel mask, not ADPCM's fields.
    if (size >= extensible_min_body) format.tag = read_u16(at + sub_format_offset, big_endian);
    return format;
  }
  if (size >= samples_per_block_offset + 2) {
    format.samples_per_block = read_u16(at + samples_per_block_offset, big_endian);
  }
  if (size >= coefficients_offset) {
    const std::size_t pairs = std::min<std::size_t>(
        read_u16(at + coefficient_count_offset, big_endian), max_coefficient_pairs);
    if (size >= coefficients_offset + 4 * pairs) {
      for (std::size_t i = 0; i < 2 * pairs; ++i) {
        format.coefficients.push_back(
            static_cast<std::int16_t>(read_u16(at + coefficients_offset + 2 * i, big_endian)));
      }
    }
  }
  return format;
}

// PCM and float: one frame per block, one sample after another.
template <typename Decode>
void each_sample(const Recording& recording, const unsigned char* bytes, std::size_t blocks,
                 float* out, Decode decode) {
  const std::size_t count = blocks * static_cast<std::size_t>(recording.channels);
  for (std::size_t i = 0; i < count; ++i) out[i] = decode(bytes + i * recording.sample_bytes);
}

void decode_float32(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                    float* out, DecoderState&) {
  each_sample(r, bytes, blocks, out, [&](const unsigned char* at) {
    const std::uint32_t bits = read_u32(at, r.big_endian);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  });
}

void decode_float64(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                    float* out, DecoderState&) {
  each_sample(r, bytes, blocks, out, [&](const unsigned char* at) {
    const std::uint64_t bits = read_u64(at, r.big_endian);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<float>(value);
  });
}

void decode_unsigned8(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                      float* out, DecoderState&) {
  each_sample(r, bytes, blocks, out,
              [](const unsigned char* at) { return static_cast<float>((at[0] - 128) / 128.0); });
}

// 2..8 bytes, two's complement; an integer of more than 53 bits is rounded
// to double before the (exact) division by a power of two.
void decode_signed_pcm(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                       float* out, DecoderState&) {
  const auto width = static_cast<int>(r.sample_bytes);
  const double scale = static_cast<double>(std::uint64_t{1} << (8 * width - 1));
  each_sample(r, bytes, blocks, out, [&](const unsigned char* at) {
    std::uint64_t bits = 0;
    for (int i = 0; i < width; ++i) {
      bits |= std::uint64_t{at[r.big_endian ? width - 1 - i : i]} << (8 * i);
    }
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    const auto value = static_cast<std::int64_t>((bits ^ sign) - sign);
    return static_cast<float>(static_cast<double>(value) / scale);
  });
}

// G.711 A-law: bits inverted at even positions (xor 0x55), then a 3-bit
// segment and a 4-bit step; the top bit set means positive. Up to +-32256.
int alaw_to_linear(unsigned char byte) {
  const int code = byte ^ 0x55;
  const int segment = (code & 0x70) >> 4;
  int magnitude = (code & 0x0F) << 4;
  magnitude += segment == 0 ? 8 : 0x108;
  if (segment > 1) magnitude <<= segment - 1;
  return (code & 0x80) != 0 ? magnitude : -magnitude;
}

// G.711 mu-law: bits inverted, a 3-bit segment and a 4-bit step around the
// bias 0x84; the top bit set means negative. Up to +-32124.
int mulaw_to_linear(unsigned char byte) {
  const int code = ~byte & 0xFF;
  constexpr int bias = 0x84;
  const int magnitude = (((code & 0x0F) << 3) + bias) << ((code & 0x70) >> 4);
  return (code & 0x80) != 0 ? bias - magnitude : magnitude - bias;
}

void decode_alaw(const Recording& r, const unsigned char* bytes, std::size_t blocks, float* out, DecoderState&) {
  each_sample(r, bytes, blocks, out,
              [](const unsigned char* at) { return from_16_bit(alaw_to_linear(at[0])); });
}

void decode_mulaw(const Recording& r, const unsigned char* bytes, std::size_t blocks, float* out, DecoderState&) {
  each_sample(r, bytes, blocks, out,
              [](const unsigned char* at) { return from_16_bit(mulaw_to_linear(at[0])); });
}

int clamp_16(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// The ADPCM blocks' 16-bit fields are little-endian in RIFX too: sox and
// libsndfile write the same blocks in RIFX as in RIFF, and read them so.
// (The format chunk's fields, ADPCM's extension and Microsoft's coefficient
// pairs included, are big-endian there, as every other number.)

// IMA ADPCM, as WAV stores it: per channel a 4-byte header (first sample,
// step index, a reserved byte), then groups of 4 bytes per channel, each 8
// samples low nibble first. A sample: diff = step/8 + step (bit 2) + step/2
// (bit 1) + step/4 (bit 0), built by shifts; bit 3 subtracts it.
constexpr int ima_last_index = 88;
constexpr std::array<int, ima_last_index + 1> ima_steps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> ima_index_steps = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                 -1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::uint32_t ima_header_bytes = 4;
constexpr std::uint32_t ima_group_nibbles = 8;  // 4 bytes of one channel
constexpr std::size_t ima_group_bytes = 4;

void decode_ima_adpcm(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                      float* out, DecoderState&) {
  const auto channels = static_cast<std::size_t>(r.channels);
  const std::size_t groups =
      (r.block_bytes - ima_header_bytes * channels) / (ima_group_bytes * channels);
  for (std::size_t block = 0; block < blocks; ++block) {
    const unsigned char* at = bytes + block * r.block_bytes;
    float* frames = out + block * static_cast<std::size_t>(r.frames_per_block) * channels;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      const unsigned char* header = at + ima_header_bytes * channel;
      int sample = static_cast<std::int16_t>(read_u16(header));
      // An index beyond the table (a damaged block) is taken as its last entry.
      int index = std::min<int>(header[2], ima_last_index);
      frames[channel] = from_16_bit(sample);
      for (std::size_t group = 0; group < groups; ++group) {
        const unsigned char* group_bytes =
            at + ima_header_bytes * channels + (group * channels + channel) * ima_group_bytes;
        for (std::size_t k = 0; k < ima_group_nibbles; ++k) {
          const int nibble = (group_bytes[k / 2] >> (4 * (k % 2))) & 0x0F;
          const int step = ima_steps[static_cast<std::size_t>(index)];
          int diff = step >> 3;
          if ((nibble & 4) != 0) diff += step;
          if ((nibble & 2) != 0) diff += step >> 1;
          if ((nibble & 1) != 0) diff += step >> 2;
          sample = clamp_16(std::int64_t{sample} + ((nibble & 8) != 0 ? -diff : diff));
          index = std::clamp(index + ima_index_steps[static_cast<std::size_t>(nibble)], 0,
                             ima_last_index);
          frames[(1 + group * ima_group_nibbles + k) * channels + channel] = from_16_bit(sample);
        }
      }
    }
  }
}

// Microsoft ADPCM: per block a header of predictor bytes, then 16-bit
// deltas, first samples and second samples, one per channel each; the two
// header samples come out second first. Then one nibble per sample, channels
// interleaved, high nibble first: predict = (s1 c1 + s2 c2) >> 8, sample =
// predict + nibble * delta (signed), delta = delta * adapt[nibble] >> 8, at
// least 16.
constexpr std::array<std::int16_t, 14> ms_standard_coefficients = {
    256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
constexpr std::array<int, 16> ms_adaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                               768, 614, 512, 409, 307, 230, 230, 230};
constexpr std::uint32_t ms_header_bytes = 7;  // per channel
constexpr std::int64_t ms_header_frames = 2;
constexpr std::int64_t ms_min_delta = 16;
// Real encoders never come near it; it keeps a damaged block's delta, which
// can triple with every sample, inside 64-bit arithmetic.
constexpr std::int64_t ms_max_delta = std::int64_t{1} << 24;

void decode_ms_adpcm(const Recording& r, const unsigned char* bytes, std::size_t blocks,
                     float* out, DecoderState&) {
  const auto channels = static_cast<std::size_t>(r.channels);
  const std::size_t pairs = r.adpcm_coefficients.size() / 2;
  const std::size_t nibbles =
      static_cast<std::size_t>(r.frames_per_block - ms_header_frames) * channels;
  std::vector<std::int64_t> coef1(channels), coef2(channels), delta(channels), s1(channels),
      s2(channels);
  for (std::size_t block = 0; block < blocks; ++block) {
    const unsigned char* at = bytes + block * r.block_bytes;
    float* frames = out + block * static_cast<std::size_t>(r.frames_per_block) * channels;
    for (std::size_t c = 0; c < channels; ++c) {
      // A predictor beyond the table (a damaged block) uses the first pair.
      const std::size_t predictor = at[c] < pairs ? at[c] : 0;
      coef1[c] = r.adpcm_coefficients[2 * predictor];
      coef2[c] = r.adpcm_coefficients[2 * predictor + 1];
      const auto field = [&](std::size_t index) {
        return static_cast<std::int16_t>(read_u16(at + channels + 2 * index));
      };
      delta[c] = field(c);
      s1[c] = field(channels + c);
      s2[c] = field(2 * channels + c);
      frames[c] = from_16_bit(static_cast<int>(s2[c]));
      frames[channels + c] = from_16_bit(static_cast<int>(s1[c]));
    }
    const unsigned char* data = at + ms_header_bytes * channels;
    for (std::size_t i = 0; i < nibbles; ++i) {
      const std::size_t c = i % channels;
      const int nibble = (i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2]) & 0x0F;
      const int signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
      const std::int64_t predict = (s1[c] * coef1[c] + s2[c] * coef2[c]) >> 8;
      const int sample = clamp_16(predict + signed_nibble * delta[c]);
      s2[c] = s1[c];
      s1[c] = sample;
      delta[c] = std::clamp<std::int64_t>(
          (ms_adaptation[static_cast<std::size_t>(nibble)] * delta[c]) >> 8, ms_min_delta,
          ms_max_delta);
      frames[(ms_header_frames * channels) + i] = from_16_bit(sample);
    }
  }
}

using Decoder = void (*)(const Recording&, const unsigned char*, std::size_t, float*,
                        DecoderState&);

// Block codecs' layout: a header per channel holding header_frames frames,
// then 4-bit samples in groups of group_nibbles per channel.
struct BlockLayout {
  std::uint32_t header_bytes;
  std::uint32_t group_nibbles;
  std::int64_t header_frames;
};

// How an encoding's data divide into blocks.
enum class Blocks : std::uint8_t {
  none,             // not decoded
  one_frame_fixed,  // a frame a block, sample_bytes bytes a sample
  one_frame_bits,   // a frame a block, (bits per sample + 7) / 8 bytes a sample
  adpcm,            // the format's block alignment, laid out as `layout`
  stream,           // the codec's own layout (stream_codecs.cpp), decoded from the start
};

constexpr BlockLayout ima_layout = {ima_header_bytes, ima_group_nibbles, 1};
constexpr BlockLayout ms_layout = {ms_header_bytes, 1, ms_header_frames};

void take_ms_coefficients(Recording& recording, const Format& format) {
  recording.adpcm_coefficients = format.coefficients.empty()
                                     ? std::vector<std::int16_t>(ms_standard_coefficients.begin(),
                                                                 ms_standard_coefficients.end())
                                     : format.coefficients;
}

// One row per encoding, in any order.
struct Codec {
  SampleEncoding encoding;
  Blocks blocks;
  std::uint32_t sample_bytes;  // one_frame_fixed only
  BlockLayout layout;          // adpcm only
  Decoder decode;  // not for stream codecs
  // What the codec takes from the format chunk beyond the common fields.
  void (*take_format)(Recording&, const Format&);
  const StreamCodec* stream = nullptr;  // stream only
};
constexpr Codec codecs[] = {
    {SampleEncoding::not_decoded, Blocks::none, 0, {}, nullptr, nullptr},
    {SampleEncoding::float32, Blocks::one_frame_fixed, 4, {}, decode_float32, nullptr},
    {SampleEncoding::float64, Blocks::one_frame_fixed, 8, {}, decode_float64, nullptr},
    {SampleEncoding::unsigned8, Blocks::one_frame_fixed, 1, {}, decode_unsigned8, nullptr},
    {SampleEncoding::signed_pcm, Blocks::one_frame_bits, 0, {}, decode_signed_pcm, nullptr},
    {SampleEncoding::alaw, Blocks::one_frame_fixed, 1, {}, decode_alaw, nullptr},
    {SampleEncoding::mulaw, Blocks::one_frame_fixed, 1, {}, decode_mulaw, nullptr},
    {SampleEncoding::ima_adpcm, Blocks::adpcm, 0, ima_layout, decode_ima_adpcm, nullptr},
    {SampleEncoding::ms_adpcm, Blocks::adpcm, 0, ms_layout, decode_ms_adpcm, take_ms_coefficients},
    {SampleEncoding::gsm610, Blocks::stream, 0, {}, nullptr, nullptr, &gsm610_codec},
    {SampleEncoding::g721, Blocks::stream, 0, {}, nullptr, nullptr, &g721_codec},
    {SampleEncoding::g726, Blocks::stream, 0, {}, nullptr, nullptr, &g726_codec},
    {SampleEncoding::g722, Blocks::stream, 0, {}, nullptr, nullptr, &g722_codec},
    {SampleEncoding::yamaha_adpcm, Blocks::stream, 0, {}, nullptr, nullptr, &yamaha_adpcm_codec},
};

constexpr bool one_row_each() {
  for (std::size_t row = 0; row < std::size(codecs); ++row) {
    for (std::size_t other = row + 1; other < std::size(codecs); ++other) {
      if (codecs[row].encoding == codecs[other].encoding) return false;
    }
  }
  return codecs[0].encoding == SampleEncoding::not_decoded;
}
static_assert(one_row_each(), "one row per encoding, not_decoded first");

// An encoding without a row is not decoded.
const Codec& codec_of(SampleEncoding encoding) {
  for (const Codec& codec : codecs) {
    if (codec.encoding == encoding) return codec;
  }
  return codecs[0];
}

SampleEncoding encoding_of(std::uint16_t tag, std::uint16_t bits) {
  switch (tag) {
    case tag_pcm:
      if (bits >= 1 && bits <= 8) return SampleEncoding::unsigned8;
      if (bits >= 9 && bits <= 64) return SampleEncoding::signed_pcm;
      return SampleEncoding::float32;
    case tag_ieee_float: return bits == 64 ? SampleEncoding::float64 : SampleEncoding::float32;
    case tag_unknown:
    case tag_extensible:  // too short to name its sub-format
      return SampleEncoding::float32;
    case tag_alaw: return SampleEncoding::alaw;
    case tag_mulaw: return SampleEncoding::mulaw;
    case tag_ima_adpcm: return SampleEncoding::ima_adpcm;
    case tag_ms_adpcm: return SampleEncoding::ms_adpcm;
    case tag_gsm610: return SampleEncoding::gsm610;
    case tag_g721: return SampleEncoding::g721;
    case tag_g726: return SampleEncoding::g726;
    case tag_g722: return SampleEncoding::g722;
    case tag_yamaha_adpcm: return SampleEncoding::yamaha_adpcm;
    default: return SampleEncoding::not_decoded;
  }
}

// Frames of the complete groups in `bytes` bytes of a block, or -1 when
// they do not hold every channel's header.
std::int64_t frames_in_bytes(const BlockLayout& layout, std::uint64_t channels,
                             std::uint64_t bytes) {
  if (bytes < layout.header_bytes * channels) return -1;
  const std::uint64_t nibbles = 2 * (bytes - layout.header_bytes * channels);
  const std::uint64_t groups = nibbles / (layout.group_nibbles * channels);
  return layout.header_frames + static_cast<std::int64_t>(groups * layout.group_nibbles);
}

// Samples per block from the block alignment and the channel count, checked
// against the format's own figure where it has one; -1 when the layout
// cannot be decoded: 4-bit samples only, a header for every channel, and
// whole groups for each.
std::int64_t frames_per_block(const Format& format, const BlockLayout& layout) {
  const std::uint64_t channels = format.channels;
  if (format.bits_per_sample != 4 || channels == 0) return -1;
  const std::int64_t frames = frames_in_bytes(layout, channels, format.block_align);
  if (frames < 0 ||
      2 * (format.block_align - layout.header_bytes * channels) %
              (layout.group_nibbles * channels) !=
          0 ||
      (format.samples_per_block >= 0 && format.samples_per_block != frames)) {
    return -1;
  }
  return frames;
}

}  // namespace

void set_encoding(Recording& recording, const std::vector<unsigned char>& format_body) {
  const Format format = parse_format(format_body, recording.big_endian);
  recording.sample_rate = static_cast<std::int32_t>(format.sample_rate);
  recording.channels = std::max<std::int32_t>(format.channels, 1);
  recording.format_tag = format.tag;
  recording.encoding = encoding_of(format.tag, format.bits_per_sample);
  const Codec& codec = codec_of(recording.encoding);
  const auto channels = static_cast<std::uint32_t>(recording.channels);
  recording.sample_bytes = 0;
  recording.block_bytes = 0;
  recording.frames_per_block = 0;
  recording.code_bits = 0;
  recording.decodes_from_start = false;
  recording.not_decoded_reason.clear();
  switch (codec.blocks) {
    case Blocks::none: recording.encoding = SampleEncoding::not_decoded; break;
    case Blocks::one_frame_fixed:
    case Blocks::one_frame_bits:
      recording.sample_bytes = codec.blocks == Blocks::one_frame_fixed
                                   ? codec.sample_bytes
                                   : (format.bits_per_sample + 7u) / 8u;
      recording.block_bytes = recording.sample_bytes * channels;
      recording.frames_per_block = 1;
      break;
    case Blocks::adpcm: {
      const std::int64_t frames = frames_per_block(format, codec.layout);
      if (frames <= 0) {
        recording.encoding = SampleEncoding::not_decoded;
      } else {
        recording.block_bytes = format.block_align;
        recording.frames_per_block = frames;
      }
      break;
    }
    case Blocks::stream: {
      const StreamLayout layout = codec.stream->layout(format);
      if (!layout.refused.empty()) {
        recording.encoding = SampleEncoding::not_decoded;
        recording.not_decoded_reason = std::string(codec.stream->name) + " " + layout.refused;
      } else {
        recording.block_bytes = layout.block_bytes;
        recording.frames_per_block = layout.frames_per_block;
        recording.code_bits = layout.code_bits;
        recording.decodes_from_start = true;
      }
      break;
    }
  }
  if (recording.encoding != SampleEncoding::not_decoded && codec.take_format != nullptr) {
    codec.take_format(recording, format);
  }
}

std::int64_t frames_in_partial_block(const Recording& recording, std::uint64_t bytes) {
  // A partial frame holds none; an undecoded recording has no blocks.
  if (recording.sample_bytes > 0 || recording.frames_per_block == 0) return 0;
  const Codec& codec = codec_of(recording.encoding);
  const std::int64_t frames =
      codec.stream != nullptr
          ? codec.stream->partial_frames(recording, bytes)
          : frames_in_bytes(codec.layout, static_cast<std::uint64_t>(recording.channels), bytes);
  return std::clamp<std::int64_t>(frames, 0, recording.frames_per_block);
}

void decode_blocks(const Recording& recording, const unsigned char* bytes, std::size_t blocks,
                   float* out, DecoderState& state) {
  const Codec& codec = codec_of(recording.encoding);
  if (codec.stream != nullptr) {
    codec.stream->decode(recording, bytes, blocks, out, state);
  } else if (codec.decode != nullptr) {
    codec.decode(recording, bytes, blocks, out, state);
  }
}
