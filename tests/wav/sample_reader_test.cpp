#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "analysis.h"
#include "picture.h"
#include "test_support.h"

namespace {

constexpr ByteOrder rifx = ByteOrder::big;

// Loads the file, and checks that the sweep draws a defined picture of it.
Loaded load(const Bytes* file) {
  ScratchFolder folder;
  if (file != nullptr) write_file("a.wav", *file);
  const Loaded loaded = load_all();
  make_headless_picture();
  draw_spectrogram();
  EXPECT_TRUE(is_defined_picture(read_picture()));
  return loaded;
}

// Little-endian float bytes, as a RIFF file holds them, on any host.
std::vector<float> as_floats(const Bytes& bytes) {
  std::vector<float> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = bits << 8 | bytes[4 * i + static_cast<std::size_t>(b)];
    std::memcpy(&out[i], &bits, 4);
  }
  return out;
}

Bytes wave(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out = out + part;
  return riff_wave(out);
}

Bytes fact_chunk() {
  Bytes body;
  append_u32(body, 4);
  return chunk("fact", body);
}

// Each value's low `width` bytes, little-endian or (RIFX) big-endian.
Bytes int_bytes(const std::vector<std::uint32_t>& values, int width,
                ByteOrder order = ByteOrder::little) {
  Bytes out;
  for (std::uint32_t value : values) {
    for (int i = 0; i < width; ++i) {
      const int byte = order == ByteOrder::little ? i : width - 1 - i;
      out.push_back(static_cast<unsigned char>(value >> (8 * byte)));
    }
  }
  return out;
}

// 24-bit PCM: both extremes, -1 and a value of three different bytes.
const std::vector<std::uint32_t> s24_words = {0x800000, 0x7FFFFF, 0xFFFFFF, 0x123456};
const std::vector<float> s24_values = {-1.0f, static_cast<float>(8388607 / 8388608.0),
                                       -1.0f / 8388608, 0x123456 / 8388608.0f};

// A file of one format chunk and one data chunk.
Bytes pcm_file(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, const Bytes& data) {
  return wave({chunk("fmt ", format_body(tag, channels, 8000, bits)), chunk("data", data)});
}

struct Case {
  const char* name;
  Bytes file;
  std::int64_t frame_count;
  std::int32_t sample_rate;
  std::vector<float> samples;  // expected, every frame
  std::int32_t channels = 1;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Loaded got = load(&c.file);
  EXPECT_EQ(got.frame_count, c.frame_count);
  EXPECT_EQ(got.sample_rate, c.sample_rate);
  EXPECT_EQ(got.channels, c.channels);
  EXPECT_EQ(got.samples, c.samples);
}

TEST(SampleReader, CanonicalFileIsReadInFileOrder) {
  const std::vector<float> samples = sine(440.0, 0.5, 44100, 8192);
  const Bytes file = canonical_wav(44100, samples);
  const Loaded got = load(&file);
  EXPECT_EQ(got.frame_count, 8192);
  EXPECT_EQ(got.sample_rate, 44100);
  EXPECT_EQ(got.samples, samples);
}

TEST(SampleReader, DecodesEachSampleFormat) {
  const float inf = std::numeric_limits<float>::infinity();
  Bytes doubles;
  for (double value : {0.1, -2.5, 1e300, 1e-320}) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    append_u32(doubles, static_cast<std::uint32_t>(bits));
    append_u32(doubles, static_cast<std::uint32_t>(bits >> 32));
  }
  const Bytes u8 = {0, 128, 255, 64};
  const Bytes s16 = int_bytes({0x0000, 0x8000, 0x7FFF, 0xFFFF, 0x1234}, 2);
  const Bytes s24 = int_bytes(s24_words, 3);
  const Bytes s32 = int_bytes({0x80000000u, 0x7FFFFFFF, 1, 0xFFFFFF00u}, 4);
  const std::vector<float> u8_values = {-1.0f, 0.0f, 127.0f / 128, -0.5f};
  const std::vector<float> s16_values = {0.0f, -1.0f, 32767.0f / 32768, -1.0f / 32768,
                                         0x1234 / 32768.0f};
  const Bytes s40 = {0, 0, 0, 0, 0x80, 0,    0,    0,    0,    0x7F,
                     1, 0, 0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::vector<float> s40_values = {-1.0f, 127.0f / 128, 0x1p-39f, -0x1p-39f};
  const Bytes s64 =
      int_bytes({0, 0x80000000u, 0xFFFFFFFF, 0x7FFFFFFF, 1, 0, 0x12345678, 0xFFFFFFFF}, 4);
  // 2^63 - 1 rounds to 2^63 in double: 1.0f. 0xFFFFFFFF12345678 = -(2^32 - 0x12345678).
  const std::vector<float> s64_values = {-1.0f, 1.0f, 0x1p-63f,
                                         static_cast<float>(-(4294967296.0 - 0x12345678) / 0x1p63)};
  // 2^31 - 1 over 2^31 is nearest to 1.0f.
  const std::vector<float> s32_values = {-1.0f, 1.0f, 0x1p-31f, -256 / 2147483648.0f};

  const Case cases[] = {
      {"8-bit PCM is unsigned", pcm_file(1, 1, 8, u8), 4, 8000, u8_values},
      {"4-bit PCM in a byte", pcm_file(1, 1, 4, u8), 4, 8000, u8_values},
      {"16-bit PCM", pcm_file(1, 1, 16, s16), 5, 8000, s16_values},
      {"12-bit PCM in 16 bits", pcm_file(1, 1, 12, s16), 5, 8000, s16_values},
      {"24-bit PCM", pcm_file(1, 1, 24, s24), 4, 8000, s24_values},
      {"20-bit PCM in 24 bits", pcm_file(1, 1, 20, s24), 4, 8000, s24_values},
      {"32-bit PCM", pcm_file(1, 1, 32, s32), 4, 8000, s32_values},
      {"64-bit float rounds to the nearest float",
       pcm_file(3, 1, 64, doubles),
       4,
       8000,
       {0.1f, -2.5f, inf, 0.0f}},
      {"40-bit PCM", pcm_file(1, 1, 40, s40), 4, 8000, s40_values},
      {"33-bit PCM in 40 bits", pcm_file(1, 1, 33, s40), 4, 8000, s40_values},
      {"64-bit PCM rounds through double", pcm_file(1, 1, 64, s64), 4, 8000, s64_values},
      {"57-bit PCM in 64 bits", pcm_file(1, 1, 57, s64), 4, 8000, s64_values},
      {"65-bit PCM: read as floats", pcm_file(1, 1, 65, floats(four)), 4, 8000, four},
      {"0-bit PCM: read as floats", pcm_file(1, 1, 0, floats(four)), 4, 8000, four},
      {"16-bit float: read as 32-bit floats", pcm_file(3, 1, 16, floats(four)), 4, 8000, four},
      {"extensible with a PCM sub-format",
       wave({chunk("fmt ", extensible_format_body(1, 1, 8000, 16)), chunk("data", s16)}), 5, 8000,
       s16_values},
      {"extensible with a float sub-format",
       wave({chunk("fmt ", extensible_format_body(3, 1, 8000, 64)), chunk("data", doubles)}),
       4,
       8000,
       {0.1f, -2.5f, inf, 0.0f}},
      {"extensible shorter than 40 bytes: read as floats",
       wave({chunk("fmt ", prefix(extensible_format_body(1, 1, 8000, 16), 39)),
             chunk("data", floats(four))}),
       4, 8000, four},
      {"format body without bits per sample: read as floats",
       wave({chunk("fmt ", format_body(1, 1, 8000, 16, 14)), chunk("data", floats(four))}), 4, 8000,
       four},
  };
  for (const Case& c : cases) check(c);
}

// G.711 written from the standard's segment rules: a sign bit, a 3-bit
// segment and a 4-bit step, as magnitude (2 step + 33) << segment around the
// segment's start; A-law inverts its even bits, mu-law all of them.
int alaw_reference(int byte) {
  const int code = byte ^ 0x55;
  const int segment = (code >> 4) & 7;
  const int step = code & 15;
  const int magnitude = segment == 0 ? (2 * step + 1) << 3 : (2 * step + 33) << (segment + 2);
  return (code & 0x80) != 0 ? magnitude : -magnitude;
}

int mulaw_reference(int byte) {
  const int code = ~byte & 0xFF;
  const int segment = (code >> 4) & 7;
  const int step = code & 15;
  const int magnitude = (((2 * step + 33) << segment) - 33) * 4;
  return (code & 0x80) != 0 ? -magnitude : magnitude;
}

TEST(SampleReader, G711BytesExpandByTheStandardRules) {
  Bytes every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<unsigned char>(byte));
  std::vector<float> alaw, mulaw;
  for (int byte = 0; byte < 256; ++byte) {
    alaw.push_back(static_cast<float>(alaw_reference(byte) / 32768.0));
    mulaw.push_back(static_cast<float>(mulaw_reference(byte) / 32768.0));
  }
  EXPECT_EQ(*std::max_element(alaw.begin(), alaw.end()), 32256 / 32768.0f);
  EXPECT_EQ(*std::min_element(mulaw.begin(), mulaw.end()), -32124 / 32768.0f);
  const Case cases[] = {
      {"A-law", pcm_file(6, 1, 8, every_byte), 256, 8000, alaw},
      {"mu-law", pcm_file(7, 1, 8, every_byte), 256, 8000, mulaw},
      {"A-law, stereo", pcm_file(6, 2, 8, every_byte), 128, 8000, alaw, 2},
      {"mu-law, extensible",
       wave({chunk("fmt ", extensible_format_body(7, 1, 8000, 8)), chunk("data", every_byte)}), 256,
       8000, mulaw},
      {"A-law in RIFX: bytes have no order",
       riff_wave(chunk("fmt ", big_endian_words(format_body(6, 1, 8000, 8)), rifx) +
                     chunk("data", every_byte, rifx),
                 rifx),
       256, 8000, alaw},
  };
  for (const Case& c : cases) check(c);
}

struct TagCase {
  const char* name;
  Bytes file;
  const char* tag;  // as the stderr line names it
};

// What is not decoded gives no frames, a white picture and one line on
// stderr naming the tag.
void check_not_decoded(const TagCase& c) {
  SCOPED_TRACE(c.name);
  ScratchFolder folder;
  write_file("a.wav", c.file);
  Recording recording = open_recording();
  EXPECT_EQ(recording.encoding, SampleEncoding::not_decoded);
  EXPECT_EQ(recording.frame_count, 0);
  EXPECT_TRUE(load_samples(recording, 0, 1000).empty());
  close_recording(recording);
  make_headless_picture();
  testing::internal::CaptureStderr();
  draw_spectrogram();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("tonmira_scope: a.wav: format tag ") + c.tag +
                " is not decoded; nothing is drawn\n");
  EXPECT_EQ(read_picture(), white_picture());
}

TEST(SampleReader, OtherTagsAreNotDecoded) {
  const Bytes data = floats(sine(440.0, 0.5, 8000, 4000));
  const TagCase cases[] = {
      {"MPEG", pcm_file(0x50, 1, 0, data), "0x0050"},
      {"MP3", pcm_file(0x55, 2, 0, data), "0x0055"},
      {"AC-3", pcm_file(0x2000, 2, 0, data), "0x2000"},
      {"DTS", pcm_file(0x2001, 2, 0, data), "0x2001"},
      {"AAC", pcm_file(0x00FF, 2, 16, data), "0x00FF"},
      {"WMA", pcm_file(0x0161, 2, 16, data), "0x0161"},
      {"FLAC in WAV", pcm_file(0xF1AC, 2, 16, data), "0xF1AC"},
      {"SWF ADPCM", pcm_file(0x5346, 1, 4, data), "0x5346"},
      {"NMS ADPCM", pcm_file(0x38, 1, 3, data), "0x0038"},
      {"G.726 under another maker's tag", pcm_file(0x64, 1, 4, data), "0x0064"},
      {"an unknown tag", pcm_file(0x1234, 1, 16, data), "0x1234"},
      {"extensible MP3",
       wave({chunk("fmt ", extensible_format_body(0x55, 1, 8000, 16)), chunk("data", data)}),
       "0x0055"},
      {"IMA ADPCM of 3 bits",
       wave({chunk("fmt ", with_u32_at(ima_adpcm_format_body(1, 8000, 256, 505), 12, 0x0003'0100)),
             chunk("data", data)}),
       "0x0011"},
  };
  for (const TagCase& c : cases) check_not_decoded(c);
}

Bytes adpcm_file(const Bytes& format_body, const Bytes& data, const Bytes& after = {}) {
  return wave({chunk("fmt ", format_body), chunk("data", data), after});
}

Bytes ima_file(std::uint16_t channels, std::uint16_t block_align, std::uint16_t samples_per_block,
               const Bytes& data, const Bytes& after = {}) {
  return adpcm_file(ima_adpcm_format_body(channels, 8000, block_align, samples_per_block), data,
                    after);
}

Bytes ms_file(std::uint16_t channels, std::uint16_t block_align, std::uint16_t samples_per_block,
              const Bytes& data, const Bytes& after = {}) {
  return adpcm_file(ms_adpcm_format_body(channels, 8000, block_align, samples_per_block), data,
                    after);
}

// The RIFX twin of a RIFF file of ADPCM, as sox and libsndfile write it:
// chunk sizes and the format body (its extension and coefficient pairs too)
// big-endian, the blocks unchanged.
Bytes rifx_twin(const Bytes& riff) {
  Bytes chunks;
  for (std::size_t at = 12; at + 8 <= riff.size();) {
    const std::uint32_t size =
        riff[at + 4] | riff[at + 5] << 8 | riff[at + 6] << 16 | std::uint32_t{riff[at + 7]} << 24;
    const Bytes body(riff.begin() + static_cast<std::ptrdiff_t>(at + 8),
                     riff.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
    char id[5] = {};
    std::memcpy(id, riff.data() + at, 4);
    const bool format = std::string(id) == "fmt ";
    chunks = chunks + chunk(id, format ? big_endian_words(body) : body, rifx);
    at += 8 + size + size % 2;
  }
  return riff_wave(chunks, rifx);
}

// An ADPCM case, and the same blocks in RIFX.
void check_with_rifx_twin(const Case& c) {
  check(c);
  Case twin = c;
  const std::string name = std::string(c.name) + ", RIFX";
  twin.name = name.c_str();
  twin.file = rifx_twin(c.file);
  check(twin);
}

Loaded load_file(const Bytes& file) {
  ScratchFolder folder;
  write_file("a.wav", file);
  return load_all();
}

float header_sample(const Bytes& bytes, std::size_t at) {
  return static_cast<float>(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8) / 32768.0);
}

std::vector<float> first_samples(std::vector<float> samples, std::size_t count) {
  samples.resize(std::min(samples.size(), count));
  return samples;
}

TEST(SampleReader, MalformedAdpcmGivesADefinedPicture) {
  // Mono IMA: 4 header bytes and 8 groups of 4 bytes, 65 frames a block.
  const Bytes ima = adpcm_blocks(3, 36, 4, true);
  // Stereo Microsoft ADPCM: 14 header bytes and 16 frames of one byte, 18 frames.
  const Bytes ms = adpcm_blocks(3, 30, 14, false);
  const Loaded ima_whole = load_file(ima_file(1, 36, 65, ima));
  const Loaded ms_whole = load_file(ms_file(2, 30, 18, ms));
  ASSERT_EQ(ima_whole.frame_count, 195);
  ASSERT_EQ(ms_whole.frame_count, 54);

  Bytes ima_index_100 = ima;
  ima_index_100[36 + 2] = 100;
  Bytes ima_index_88 = ima;
  ima_index_88[36 + 2] = 88;
  Bytes ms_predictor_200 = ms;
  ms_predictor_200[30 + 1] = 200;
  Bytes ms_predictor_0 = ms;
  ms_predictor_0[30 + 1] = 0;
  const Bytes ff_chunk = chunk("LIST", Bytes(64, 0xFF));

  // Layouts that cannot be decoded.
  const char* ima_tag = "0x0011";
  const char* ms_tag = "0x0002";
  const TagCase layouts[] = {
      {"IMA, block alignment 0", ima_file(1, 0, 65, ima), ima_tag},
      {"IMA, block smaller than the stereo headers", ima_file(2, 7, 1, ima), ima_tag},
      // Samples per block as the whole groups give them: only the rule of
      // whole groups rejects these two.
      {"IMA, block of 4 header bytes and 2 more", ima_file(1, 6, 1, ima), ima_tag},
      {"IMA, stereo block of a group and a half", ima_file(2, 20, 9, ima), ima_tag},
      {"IMA, samples per block inconsistent", ima_file(1, 36, 64, ima), ima_tag},
      {"IMA, no channels", ima_file(0, 36, 65, ima), ima_tag},
      {"IMA, 65535 channels", ima_file(0xFFFF, 36, 65, ima), ima_tag},
      {"MS, block alignment 0", ms_file(2, 0, 18, ms), ms_tag},
      {"MS, block smaller than the headers", ms_file(2, 13, 2, ms), ms_tag},
      {"MS, three channels and half a group", ms_file(3, 22, 2, ms), ms_tag},
      {"MS, samples per block inconsistent", ms_file(2, 30, 20, ms), ms_tag},
      {"MS, no channels", ms_file(0, 30, 18, ms), ms_tag},
      {"MS, 65535 channels", ms_file(0xFFFF, 30, 18, ms), ms_tag},
  };
  for (const TagCase& c : layouts) check_not_decoded(c);

  // Damage that decodes: the frames the data hold, nothing from past them.
  struct AdpcmCase {
    const char* name;
    Bytes file;
    std::int64_t frames;
    std::vector<float> samples;
  };
  const AdpcmCase cases[] = {
      {"IMA, headers only: one frame a block",
       ima_file(1, 4, 1, prefix(ima, 12)),
       3,
       {header_sample(ima, 0), header_sample(ima, 4), header_sample(ima, 8)}},
      {"IMA, step index 100 in a header decodes as 88", ima_file(1, 36, 65, ima_index_100), 195,
       load_file(ima_file(1, 36, 65, ima_index_88)).samples},
      {"MS, predictor 200 uses the first pair", ms_file(2, 30, 18, ms_predictor_200), 54,
       load_file(ms_file(2, 30, 18, ms_predictor_0)).samples},
      {"IMA, data ends in the third block's fourth group, then a chunk of 0xFF",
       ima_file(1, 36, 65, prefix(ima, 72 + 4 + 4 * 3 + 2), ff_chunk), 130 + 1 + 24,
       first_samples(ima_whole.samples, 155)},
      {"IMA, data ends in the third block's header, then a chunk of 0xFF",
       ima_file(1, 36, 65, prefix(ima, 72 + 3), ff_chunk), 130,
       first_samples(ima_whole.samples, 130)},
      {"MS, data ends in the third block's nibbles, then a chunk of 0xFF",
       ms_file(2, 30, 18, prefix(ms, 60 + 14 + 5), ff_chunk), 36 + 2 + 5,
       first_samples(ms_whole.samples, 2 * 43)},
      {"MS, data ends in the third block's header, then a chunk of 0xFF",
       ms_file(2, 30, 18, prefix(ms, 60 + 13), ff_chunk), 36,
       first_samples(ms_whole.samples, 2 * 36)},
  };
  for (const AdpcmCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file("a.wav", c.file);
    Recording recording = open_recording();
    EXPECT_NE(recording.encoding, SampleEncoding::not_decoded);
    EXPECT_EQ(recording.frame_count, c.frames);
    EXPECT_EQ(load_samples(recording, 0, recording.frame_count), c.samples);
    close_recording(recording);
    make_headless_picture();
    testing::internal::CaptureStderr();
    draw_spectrogram();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(is_defined_picture(read_picture()));
  }
}

// 16-bit values, little-endian.
Bytes s16(std::initializer_list<int> values) {
  Bytes out;
  for (int value : values) append_u16(out, static_cast<std::uint16_t>(value));
  return out;
}

std::vector<float> over_32768(std::initializer_list<int> values) {
  std::vector<float> out;
  for (int value : values) out.push_back(static_cast<float>(value / 32768.0));
  return out;
}

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const std::vector<float>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Blocks decoded by hand, straight from the algorithms: an independent
// reference for the decoders.
// IMA: a header per channel (first sample, step index, a reserved byte),
// then 4 bytes of each channel in turn, low nibble first. With step =
// steps[index]: diff = step>>3, + step (bit 2), + step>>1 (bit 1),
// + step>>2 (bit 0); bit 3 subtracts it; the sample is clamped to 16 bits;
// index += -1, -1, -1, -1, 2, 4, 6, 8 by the low three bits, within 0..88.
// Microsoft: predictors; then deltas, first samples, second samples, 16 bits
// each, one per channel; the second sample comes out first. One nibble a
// channel, high first: predict = (s1 c1 + s2 c2) >> 8 (rounding down),
// sample = predict + signed nibble * delta (clamped), then delta = delta *
// adapt[nibble] >> 8, at least 16 (adapt 230 for 0..3 and 13..15, 614 for 7).
// Each block decodes the same in RIFX, where its fields stay little-endian.
TEST(SampleReader, AdpcmDecodesAsWorkedOutByHand) {
  const Case cases[] = {
      // step 7: 7 gives 0 + 7 + 3 + 1 = 11 (15 * 7 / 8 would give 13), index 8;
      // step 16: 7 gives 2 + 16 + 8 + 4 = 30, index 16; step 34: F gives
      // -(4 + 34 + 17 + 8) = -63, index 24; step 73: 8 gives -9, index 23;
      // step 66: 1 gives 8 + 16 = 24, index 22; step 60: 2 gives 7 + 30 = 37,
      // index 21; step 55: 4 gives 6 + 55 = 61, index 23; step 66: 0 gives 8.
      {"IMA, each nibble bit alone",
       ima_file(1, 8, 9, s16({0}) + Bytes{0, 0} + Bytes{0x77, 0x8F, 0x21, 0x04}), 9, 8000,
       over_32768({0, 11, 41, -22, -31, -7, 30, 91, 99})},
      // step 32767: 7 gives 4095 + 32767 + 16383 + 8191 = 61436, clamped;
      // F then F, the second clamped; 0 gives 4095, index 87; then 29794 / 8.
      {"IMA, clamped to 16 bits, step index held at 88",
       ima_file(1, 8, 9, s16({32767}) + Bytes{88, 0} + Bytes{0xF7, 0x0F, 0, 0}), 9, 8000,
       over_32768({32767, 32767, -28669, -32768, -28673, -24949, -21564, -18487, -15689})},
      // Left as in the first case, then zeros; right: step 7, index held at
      // 0, nibble 0 adds 0 and 1 adds 1.
      {"IMA stereo, two groups",
       ima_file(2, 24, 17,
                s16({0}) + Bytes{0, 0} + s16({1000}) + Bytes{0, 0} + Bytes{0x77, 0x8F, 0x21, 0x04} +
                    Bytes(4, 0) + Bytes(4, 0) + Bytes{0x11, 0x11, 0x11, 0x11}),
       17, 8000, over_32768({0,   1000, 11,  1000, 41,  1000, -22, 1000, -31, 1000, -7,  1000,
                             30,  1000, 91,  1000, 99,  1000, 106, 1001, 112, 1002, 118, 1003,
                             123, 1004, 128, 1005, 132, 1006, 136, 1007, 139, 1008}),
       2},
      // Predictor 0 (256, 0): 7 * 16 = 112, delta 16 * 614 >> 8 = 38;
      // then 112 - 38.
      {"MS, byte 0x7F", ms_file(1, 8, 4, Bytes{0} + s16({16, 0, -5}) + Bytes{0x7F}), 4, 8000,
       over_32768({-5, 0, 112, 74})},
      // 16 * 230 >> 8 = 14 is raised to 16 each time (14, 12, 10 would end at 110).
      {"MS, delta never below 16",
       ms_file(1, 9, 6, Bytes{0} + s16({16, 100, 0}) + Bytes{0x00, 0x01}), 6, 8000,
       over_32768({0, 100, 100, 100, 100, 116})},
      // Predictor 5 (460, -208): (-3 * 460 + 1 * -208) >> 8 = -1588 >> 8 = -7,
      // then -2596 >> 8 = -11 (not -6 and -10).
      {"MS, prediction rounds down", ms_file(1, 8, 4, Bytes{5} + s16({16, -3, 1}) + Bytes{0x00}), 4,
       8000, over_32768({1, -3, -7, -11})},
      // 32000 + 7 * 1000 clamped; delta 1000 * 614 >> 8 = 2398; 32767 - 8 * 2398.
      {"MS, clamped to 16 bits", ms_file(1, 8, 4, Bytes{0} + s16({1000, 32000, 0}) + Bytes{0x78}),
       4, 8000, over_32768({0, 32000, 32767, 13583})},
      // Left: predictor 0, delta 16: 10 + 16 = 26, 26 + 7 * 16 = 138. Right:
      // predictor 5, delta 32: -7 - 32 = -39, delta 28; (-39 * 460 + 624) >> 8 = -68.
      {"MS stereo",
       ms_file(2, 16, 4, Bytes{0, 5} + s16({16, 32, 10, -3, 20, 1}) + Bytes{0x1F, 0x70}), 4, 8000,
       over_32768({20, 1, 10, -3, 26, -39, 138, -68}), 2},
  };
  for (const Case& c : cases) check_with_rifx_twin(c);
}

// Microsoft ADPCM's coefficient pairs come from the format chunk. Blocks
// using predictors 0, 1 and 2, each with delta 16, s1 = 100, s2 = 50 and
// nibbles 1, 0, F, 8. Worked out by hand as above:
// pair (256, 0) gives 116, 116, 100, -28; pair (512, -256) gives 150 + 16,
// 232, 298 - 16, 332 - 128; pair (0, 0) gives 16, 0, -16, -128. In RIFX the
// pairs are big-endian, as every field of the format chunk.
TEST(SampleReader, MsAdpcmCoefficientPairsComeFromTheFormat) {
  Bytes blocks;
  for (unsigned char predictor : {0, 1, 2}) {
    blocks = blocks + Bytes{predictor} + s16({16, 100, 50}) + Bytes{0x10, 0xF8};
  }
  const std::vector<float> first_256_0 = over_32768({50, 100, 116, 116, 100, -28});
  const std::vector<float> first_512_256 = over_32768({50, 100, 166, 232, 282, 204});
  const std::vector<float> first_0_0 = over_32768({50, 100, 16, 0, -16, -128});
  const std::vector<float> standard = joined({first_256_0, first_512_256, first_0_0});
  const Bytes two_pairs = ms_adpcm_format_body(1, 8000, 9, 6, {512, -256, 0, 0});
  const Case cases[] = {
      // Predictor 2 is beyond the table: the first pair.
      {"two pairs from the file", adpcm_file(two_pairs, blocks), 18, 8000,
       joined({first_512_256, first_0_0, first_512_256})},
      {"the seven standard pairs, written out",
       adpcm_file(ms_adpcm_format_body(1, 8000, 9, 6), blocks), 18, 8000, standard},
      {"a count of 0: the standard pairs",
       adpcm_file(ms_adpcm_format_body(1, 8000, 9, 6, {}), blocks), 18, 8000, standard},
      {"two pairs counted, a byte short of them: the standard pairs",
       adpcm_file(prefix(two_pairs, two_pairs.size() - 1), blocks), 18, 8000, standard},
  };
  for (const Case& c : cases) check_with_rifx_twin(c);
}

TEST(SampleReader, RifxAndWave64HoldTheSameSamples) {
  const Bytes s16 = int_bytes({0x0000, 0x8000, 0x7FFF, 0xFFFF, 0x1234, 0x0001}, 2);
  const Bytes s16_big = int_bytes({0x0000, 0x8000, 0x7FFF, 0xFFFF, 0x1234, 0x0001}, 2, rifx);
  const std::vector<float> s16_values = {
      0.0f, -1.0f, 32767.0f / 32768, -1.0f / 32768, 0x1234 / 32768.0f, 1.0f / 32768};
  const Bytes four_big = int_bytes({0x3F000000, 0xBE800000, 0x3FC00000, 0xC0000000}, 4, rifx);
  const Bytes s24_big = int_bytes(s24_words, 3, rifx);
  std::vector<float> padded = s16_values;
  padded.insert(padded.end(), {0.0f, 0.0f});
  const Bytes rifx_fmt = chunk("fmt ", big_endian_words(format_body(1, 2, 22050, 16)), rifx);
  const Bytes w64_fmt = w64_chunk("fmt ", format_body(1, 2, 22050, 16));
  const Case cases[] = {
      {"RIFX, canonical layout", riff_wave(rifx_fmt + chunk("data", s16_big, rifx), rifx), 3, 22050,
       s16_values, 2},
      {"RIFX, float",
       riff_wave(chunk("fmt ", big_endian_words(float_format_body(96000, 1)), rifx) +
                     chunk("data", four_big, rifx),
                 rifx),
       4, 96000, four},
      {"RIFX, 24-bit after an odd LIST and fact",
       riff_wave(chunk("fmt ", big_endian_words(format_body(1, 1, 48000, 24, 18)), rifx) +
                     chunk("LIST", Bytes(5, 'x'), rifx) + chunk("fact", Bytes(4, 0), rifx) +
                     chunk("data", s24_big, rifx),
                 rifx),
       4, 48000, s24_values},
      {"RIFX, data size beyond the file",
       riff_wave(rifx_fmt + with_u32_at(chunk("data", s16_big, rifx), 4, 0xFFFFFF7F), rifx), 3,
       22050, s16_values, 2},
      {"Wave64", w64_wave(w64_fmt + w64_chunk("data", s16)), 3, 22050, s16_values, 2},
      {"Wave64, chunks padded to 8 bytes",
       w64_wave(w64_chunk("junk", Bytes(5, 0xAA)) + w64_fmt + w64_chunk("fact", Bytes(3, 1)) +
                w64_chunk("data", s16)),
       3, 22050, s16_values, 2},
      {"Wave64, extensible float",
       w64_wave(w64_chunk("fmt ", extensible_format_body(3, 1, 44100, 32)) +
                w64_chunk("data", floats(four))),
       4, 44100, four},
      {"Wave64, IMA ADPCM headers only",
       w64_wave(w64_chunk("fmt ", ima_adpcm_format_body(1, 8000, 4, 1)) +
                w64_chunk("data", int_bytes({0x00000100, 0x0000FF00}, 4))),
       2,
       8000,
       {256 / 32768.0f, -256 / 32768.0f}},
      {"Wave64, data size beyond the file: the padding is read as data",
       w64_wave(w64_fmt + w64_chunk_with_size("data", s16, std::uint64_t{1} << 62)), 4, 22050,
       padded, 2},
      {"Wave64, data counts less than its header: the walk ends",
       w64_wave(w64_fmt + w64_chunk_with_size("data", s16, 23)),
       0,
       22050,
       {},
       2},
      {"Wave64, chunk smaller than its header before the data: the walk ends",
       w64_wave(w64_fmt + w64_chunk_with_size("junk", {}, 8) + w64_chunk("data", s16)),
       0,
       22050,
       {},
       2},
      {"Wave64, chunk running past the end",
       w64_wave(w64_fmt + w64_chunk_with_size("junk", {}, 1000)),
       0,
       22050,
       {},
       2},
      {"Wave64 without a data chunk", w64_wave(w64_fmt), 0, 22050, {}, 2},
      {"Wave64 header alone", prefix(w64_wave({}), 40), 0, 0, {}},
      {"RIFF ids in a Wave64 file are not Wave64's",
       w64_wave(chunk("fmt ", format_body(1, 2, 22050, 16)) + chunk("data", s16)),
       0,
       0,
       {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(SampleReader, FramesHoldTheChannelsInterleaved) {
  const Bytes six_channels = int_bytes({1, 2, 3, 4, 5, 6, 0xFFFF, 0xFFFE, 0xFFFD, 0xFFFC, 7, 8}, 2);
  std::vector<float> six_values;
  for (std::uint32_t v : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, 7, 8}) {
    six_values.push_back(static_cast<std::int32_t>(v) / 32768.0f);
  }
  const Case cases[] = {
      {"stereo float", canonical_wav(22050, four, 2), 2, 22050, four, 2},
      {"stereo float with a partial frame at the end",
       wave({chunk("fmt ", float_format_body(22050, 2)),
             chunk("data", floats({0.5f, -0.25f, 1.5f}))}),
       1,
       22050,
       {0.5f, -0.25f},
       2},
      {"six channels of 16-bit PCM", pcm_file(1, 6, 16, six_channels), 2, 8000, six_values, 6},
      {"six channels, extensible",
       wave({chunk("fmt ", extensible_format_body(1, 6, 8000, 16)), chunk("data", six_channels)}),
       2, 8000, six_values, 6},
      {"no channels counts as one", pcm_file(3, 0, 32, floats(four)), 4, 8000, four, 1},
      {"65535 channels, none whole", pcm_file(3, 0xFFFF, 32, floats(four)), 0, 8000, {}, 0xFFFF},
  };
  for (const Case& c : cases) check(c);
}

TEST(SampleReader, DataSizeIsClampedToTheFile) {
  const Bytes canonical = canonical_wav(44100, four);
  const Bytes fmt = chunk("fmt ", float_format_body(48000, 1));
  const Bytes sixteen = floats(four);
  auto data_claiming = [&](std::uint32_t size) {
    return with_u32_at(chunk("data", sixteen), 4, size);
  };
  const Case cases[] = {
      {"pipe placeholder of sox (0x7FFFF000)", wave({fmt, data_claiming(0x7FFFF000)}), 4, 48000,
       four},
      {"pipe placeholder of ffmpeg (0xFFFFFFFF)", wave({fmt, data_claiming(0xFFFFFFFF)}), 4, 48000,
       four},
      {"RF64: size in ds64",
       wave({chunk("ds64", ds64_body(12)), fmt, data_claiming(0xFFFFFFFF)}),
       3,
       48000,
       {0.5f, -0.25f, 1.5f}},
      {"RF64: ds64 size beyond the file",
       wave({chunk("ds64", ds64_body(std::uint64_t{1} << 40)), fmt, data_claiming(0xFFFFFFFF)}), 4,
       48000, four},
      {"ds64 only serves a placeholder size",
       wave({chunk("ds64", ds64_body(12)), fmt, data_claiming(8)}),
       2,
       48000,
       {0.5f, -0.25f}},
      {"ds64 shorter than 16 bytes is not used",
       wave({chunk("ds64", prefix(ds64_body(12), 15)), fmt, data_claiming(0xFFFFFFFF)}), 4, 48000,
       four},
      {"ds64 after the data chunk is not seen",
       wave({fmt, data_claiming(0xFFFFFFFF), chunk("ds64", ds64_body(12))}), 13, 48000,
       as_floats(sixteen + chunk("ds64", ds64_body(12)))},
      {"truncated copy",
       prefix(with_u32_at(canonical, 40, 400), 44 + 10),
       2,
       44100,
       {0.5f, -0.25f}},
      {"data size 0 with bytes after it", with_u32_at(canonical, 40, 0), 0, 44100, {}},
      {"data size not a multiple of 4", with_u32_at(canonical, 40, 10), 2, 44100, {0.5f, -0.25f}},
  };
  for (const Case& c : cases) check(c);
}

TEST(SampleReader, LayoutsAndDamage) {
  const Bytes canonical = canonical_wav(44100, four);
  // A 6-byte format chunk has no rate; bytes 20..35 then hold its zeros and
  // "pad ": float samples, rate "\0\0pa".
  const Bytes short_format = wave({chunk("fmt ", Bytes(6, 0)), chunk("pad ", Bytes(12, 0)),
                                   fact_chunk(), chunk("data", floats(four))});
  // Chunk headers straddle the reader's windows many times over.
  Bytes many_chunks;
  for (int i = 0; i < 20000; ++i) append_chunk(many_chunks, "junk", Bytes(3, 0x5a));
  const Case cases[] = {
      {"empty file", {}, 0, 0, {}},
      {"12 bytes", prefix(canonical, 12), 0, 0, {}},
      {"30 bytes: rate only", prefix(canonical, 30), 0, 44100, {}},
      {"43 bytes: no data start", prefix(canonical, 43), 0, 44100, {}},
      {"data size 0", canonical_wav(48000, {}), 0, 48000, {}},
      {"rate 43", with_u32_at(canonical, 24, 43), 4, 43, four},
      {"rate of 2^31 or more reads negative", with_u32_at(canonical, 24, 0x80000000u), 4, INT32_MIN,
       four},
      {"18-byte format chunk and fact",
       wave({chunk("fmt ", float_format_body(96000, 1, 18)), fact_chunk(),
             chunk("data", floats(four))}),
       4, 96000, four},
      {"fact and PEAK",
       wave({chunk("fmt ", float_format_body(48000, 1)), fact_chunk(),
             chunk("PEAK", Bytes(16, 0x11)), chunk("data", floats(four))}),
       4, 48000, four},
      {"LIST of odd size is padded",
       wave({chunk("fmt ", float_format_body(32000, 1)), chunk("LIST", Bytes(7, 'x')),
             chunk("data", floats(four))}),
       4, 32000, four},
      {"only the first format chunk counts",
       wave({chunk("fmt ", float_format_body(32000, 1)), chunk("fmt ", format_body(1, 2, 8000, 16)),
             chunk("data", floats(four))}),
       4, 32000, four},
      {"twenty thousand small chunks before the format",
       riff_wave(many_chunks + chunk("fmt ", float_format_body(12000, 1)) +
                 chunk("data", floats(four))),
       4, 12000, four},
      {"format chunk too short for a rate: offsets 20..35 hold", short_format, 4, 0x61700000, four},
  };
  for (const Case& c : cases) check(c);

  SCOPED_TRACE("missing file");
  const Loaded missing = load(nullptr);
  EXPECT_EQ(missing.frame_count, 0);
  EXPECT_EQ(missing.sample_rate, 0);
}

TEST(SampleReader, ChunkWalkThatFindsNoDataFallsBackToFixedOffsets) {
  const Bytes past_the_end =
      wave({chunk("fmt ", float_format_body(44100, 1)),
            with_u32_at(chunk("junk", Bytes(8, 0)), 4, 1000), chunk("data", floats(four))});
  const Bytes no_data =
      wave({chunk("fmt ", float_format_body(44100, 1)), chunk("LIST", Bytes(40, 0))});
  // Samples come from offset 44, for as many bytes as the file holds:
  // the size at offset 40 (the second chunk's) is larger.
  const Case cases[] = {
      {"chunk running past the end", past_the_end, 8, 44100,
       as_floats(Bytes(past_the_end.begin() + 44, past_the_end.end()))},
      {"no data chunk at all", no_data, 10, 44100, std::vector<float>(10, 0.0f)},
  };
  for (const Case& c : cases) check(c);
}

// Found by the fuzzer: an 80-byte file whose header claims about 816 MB
// (and 2991 channels: the 36 bytes after offset 44 hold no whole frame).
TEST(SampleReader, FuzzerFindings) {
  const Bytes claim_816_mb = {
      'R',  'I',  'F',  'F',  0x64, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',  'm',
      't',  ' ',  0x10, 0,    0,    3,    0xca, 0x07, 0xaf, 0x0b, 0x94, 0x0f, 0x79, 0x13,
      0x5e, 0x17, 0x43, 0x1b, 0x28, 0x1f, 0x0d, 0x23, 0xf2, 0x26, 0xd7, 0x2a, 0xbc, 0x2e,
      0xa1, 0x30, 0x86, 0x36, 0x6b, 0x3a, 0x50, 0x3e, 0x35, 0x42, 0x1a, 0x46, 0xff, 0x49,
      0xe4, 0x4d, 0xc9, 0x51, 0xae, 0x55, 0x93, 0x59, 0x78, 0x5d, 0x5d, 0x61, 0x42, 0x65,
      0x27, 0x69, 0x0c, 0x6d, 0xf1, 0x70, 0xd6, 0x74, 0xbb, 0x78};
  check({"no data chunk: fixed offsets", claim_816_mb, 0, 0x1379'0f94, {}, 2991});
}

TEST(SampleReader, LoadsOnlyFramesInsideTheRecording) {
  ScratchFolder folder;
  write_file("a.wav", canonical_wav(8000, {1, 2, 3, 4, 5, 6}, 2));
  Recording recording = open_recording();
  ASSERT_EQ(recording.frame_count, 3);
  struct Range {
    std::int64_t first;
    std::int64_t count;
    std::vector<float> samples;
  };
  const Range ranges[] = {
      {1, 1, {3, 4}},
      {-2, 4, {1, 2, 3, 4}},
      {2, 100, {5, 6}},
      {3, 1, {}},
      {-5, 2, {}},
      {0, -1, {}},
      {INT64_MIN / 2, 1, {}},
      {INT64_MAX - 1, 5, {}},
      {INT64_MIN, INT64_MAX, {}},
      {-1, INT64_MAX, {1, 2, 3, 4, 5, 6}},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(testing::Message() << range.first << " + " << range.count);
    EXPECT_EQ(load_samples(recording, range.first, range.count), range.samples);
  }
  close_recording(recording);
}

// A recording another program truncates while it is open: the frames gone
// read as silence (the file is opened sharing writes).
TEST(SampleReader, FramesAFileNoLongerHoldsAreSilent) {
  ScratchFolder folder;
  write_file("a.wav", canonical_wav(8000, {1, 2, 3, 4, 5, 6}));
  Recording recording = open_recording();
  std::filesystem::resize_file("a.wav", 44 + 10);  // two samples and half of the third
  EXPECT_EQ(load_samples(recording, 0, 6), (std::vector<float>{1, 2, 0, 0, 0, 0}));
  close_recording(recording);
}

TEST(SampleReader, DirectoryNamedLikeTheRecordingIsAnEmptyRecording) {
  ScratchFolder folder;
  ASSERT_TRUE(std::filesystem::create_directory("a.wav"));
  expect_empty_recording_and_white_picture();
}

}  // namespace
