// The stream codecs as the reader sees them: formats they do not allow,
// state carried from the data's start to any stretch, files cut short or
// with odd data sizes, and bytes no encoder writes. What each decodes to is
// held against the tools' decoders in tool_recordings_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis.h"
#include "test_support.h"

namespace {

Bytes codec_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t block_align, std::uint16_t bits, const Bytes& extension = {}) {
  return codec_format_body(tag, channels, rate, block_align, bits, extension);
}

Bytes codec_file(const Bytes& format, const Bytes& data, const Bytes& after = {}) {
  return riff_wave(chunk("fmt ", format) + chunk("data", data) + after);
}

// Bytes from a fixed-seed generator: codes no encoder would choose, which
// drive every predictor to its limits.
Bytes noise_bytes(std::size_t count, std::uint32_t seed) {
  Bytes out(count);
  for (unsigned char& byte : out) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<unsigned char>(seed >> 24);
  }
  return out;
}

struct Codec {
  const char* name;
  Bytes format;
  std::size_t block_bytes;      // the reader's block: the codec's smallest whole unit
  std::int64_t block_frames;    // frames in one such block
  std::int32_t channels;
};

const Codec codecs[] = {
    {"GSM 06.10", codec_format(0x31, 1, 8000, 65, 0, {2, 0, 0x40, 0x01}), 65, 320, 1},
    {"G.721", codec_format(0x40, 1, 8000, 64, 4, {2, 0, 0, 0}), 1, 2, 1},
    {"G.726, 2 bits", codec_format(0x45, 1, 8000, 1, 2, {0, 0}), 2, 8, 1},
    {"G.726, 3 bits", codec_format(0x45, 1, 8000, 3, 3, {0, 0}), 3, 8, 1},
    {"G.726, 4 bits", codec_format(0x45, 1, 8000, 1, 4, {0, 0}), 4, 8, 1},
    {"G.726, 5 bits", codec_format(0x45, 1, 8000, 5, 5, {0, 0}), 5, 8, 1},
    {"G.722", codec_format(0x28F, 1, 16000, 1, 4, {0, 0}), 1, 2, 1},
    {"Yamaha ADPCM, mono", codec_format(0x20, 1, 22050, 1024, 4, {0, 0}), 1, 2, 1},
    {"Yamaha ADPCM, stereo", codec_format(0x20, 2, 44100, 1024, 4, {0, 0}), 1, 1, 2},
};

Loaded load_file(const Bytes& file) {
  ScratchFolder folder;
  write_file("a.wav", file);
  const Loaded loaded = load_all();
  make_headless_picture();
  draw_spectrogram();
  EXPECT_TRUE(is_defined_picture(read_picture()));
  return loaded;
}

std::vector<float> frames_from(const std::vector<float>& samples, std::int64_t first,
                               std::int64_t count, std::int32_t channels) {
  const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(first * channels);
  return {begin, begin + static_cast<std::ptrdiff_t>(count * channels)};
}

// A stretch anywhere in the file holds the frames of the whole decoding:
// the reader decodes from the data's start, whatever it is asked for.
TEST(StreamCodecs, AnyStretchHoldsTheFramesOfTheWholeDecoding) {
  for (const Codec& c : codecs) {
    SCOPED_TRACE(c.name);
    const std::size_t blocks = 4000 / c.block_bytes + 3;
    ScratchFolder folder;
    write_file("a.wav", codec_file(c.format, noise_bytes(blocks * c.block_bytes, 7)));
    Recording recording = open_recording();
    ASSERT_EQ(recording.frame_count, static_cast<std::int64_t>(blocks) * c.block_frames);
    ASSERT_EQ(recording.channels, c.channels);
    const SampleBlock whole = load_samples(recording, 0, recording.frame_count);
    for (const std::int64_t first : {std::int64_t{1}, c.block_frames + 3, recording.frame_count / 2}) {
      SCOPED_TRACE(first);
      const std::int64_t count = std::min<std::int64_t>(777, recording.frame_count - first);
      EXPECT_EQ(load_samples(recording, first, count), frames_from(whole, first, count, c.channels));
    }
    close_recording(recording);
  }
}

// The frames of a block cut short: whole codes of G.726 and GSM's first
// frame (its 260 bits lie in the block's first 33 bytes).
std::int64_t partial_frames(const Codec& c, std::size_t bytes) {
  const std::string name = c.name;
  if (name.starts_with("GSM")) return bytes >= 33 ? 160 : 0;
  if (name.starts_with("G.726")) return static_cast<std::int64_t>(8 * bytes / c.block_bytes);
  return 0;
}

// A data chunk that is not whole blocks, and a file that ends inside its
// last block: the whole frames are decoded, those of the whole file before
// them unchanged, and nothing after the data is read.
TEST(StreamCodecs, CutAndOddSizedDataGiveTheirWholeFrames) {
  for (const Codec& c : codecs) {
    SCOPED_TRACE(c.name);
    constexpr std::size_t whole_blocks = 50;
    const Bytes data = noise_bytes((whole_blocks + 1) * c.block_bytes, 11);
    const Loaded whole = load_file(codec_file(c.format, data));
    for (std::size_t cut = 1; cut < c.block_bytes; cut += (c.block_bytes > 8 ? 16 : 1)) {
      SCOPED_TRACE(cut);
      const Bytes kept(data.begin(), data.end() - static_cast<std::ptrdiff_t>(c.block_bytes - cut));
      const std::int64_t frames =
          static_cast<std::int64_t>(whole_blocks) * c.block_frames + partial_frames(c, cut);
      // The data size says so; a chunk of other bytes follows.
      const Loaded odd = load_file(codec_file(c.format, kept, chunk("LIST", Bytes(64, 0x5A))));
      EXPECT_EQ(odd.frame_count, frames);
      EXPECT_EQ(odd.samples, frames_from(whole.samples, 0, frames, c.channels));
      // The file ends inside the block its data size announces.
      Bytes cut_file = codec_file(c.format, data);
      cut_file.resize(cut_file.size() - data.size() % 2 /* the chunk's pad byte */ -
                      (c.block_bytes - cut));
      const Loaded ended = load_file(cut_file);
      EXPECT_EQ(ended.frame_count, frames);
      EXPECT_EQ(ended.samples, odd.samples);
    }
  }
}

// Codes no encoder writes, in long runs: the decoders stay within 16 bits
// and the picture is defined.
TEST(StreamCodecs, ExtremeCodesDecodeWithinRange) {
  for (const Codec& c : codecs) {
    SCOPED_TRACE(c.name);
    for (const unsigned char fill : {0x00, 0xFF, 0x7F, 0x80, 0x55}) {
      SCOPED_TRACE(static_cast<int>(fill));
      const Loaded loaded = load_file(codec_file(c.format, Bytes(200 * c.block_bytes, fill)));
      EXPECT_EQ(loaded.frame_count, 200 * c.block_frames);
      for (const float sample : loaded.samples) ASSERT_TRUE(sample >= -1.0f && sample < 1.0f);
    }
  }
}

struct Refusal {
  const char* name;
  Bytes format;
  const char* line;  // after "tonmira_scope: a.wav: format tag "
};

// A format the codec does not allow: no frames, a white picture and one
// line saying what is wrong.
TEST(StreamCodecs, FormatsTheCodecDoesNotAllowAreRefusedWithTheReason) {
  const Refusal cases[] = {
      {"GSM, block alignment 64", codec_format(0x31, 1, 8000, 64, 0),
       "0x0031 is not decoded: GSM 06.10 needs a block alignment of 65, not 64"},
      {"GSM, 160 samples a block", codec_format(0x31, 1, 8000, 65, 0, {2, 0, 0xA0, 0}),
       "0x0031 is not decoded: GSM 06.10 needs 320 samples a block, not 160"},
      {"GSM, stereo", codec_format(0x31, 2, 8000, 65, 0),
       "0x0031 is not decoded: GSM 06.10 has one channel, not 2"},
      {"GSM, no channels", codec_format(0x31, 0, 8000, 65, 0),
       "0x0031 is not decoded: GSM 06.10 needs a channel count, and the format has none"},
      {"G.721, 3 bits", codec_format(0x40, 1, 8000, 64, 3),
       "0x0040 is not decoded: G.721 has 4 bits a sample, not 3"},
      {"G.721, stereo", codec_format(0x40, 2, 8000, 64, 4),
       "0x0040 is not decoded: G.721 has one channel, not 2"},
      {"G.726, 1 bit", codec_format(0x45, 1, 8000, 1, 1),
       "0x0045 is not decoded: G.726 has 2 to 5 bits a sample, not 1"},
      {"G.726, 6 bits", codec_format(0x45, 1, 8000, 6, 6),
       "0x0045 is not decoded: G.726 has 2 to 5 bits a sample, not 6"},
      {"G.726, stereo", codec_format(0x45, 2, 8000, 1, 4),
       "0x0045 is not decoded: G.726 has one channel, not 2"},
      {"G.722, no channels", codec_format(0x28F, 0, 16000, 1, 4),
       "0x028F is not decoded: G.722 needs a channel count, and the format has none"},
      {"G.722, stereo", codec_format(0x28F, 2, 16000, 2, 4),
       "0x028F is not decoded: G.722 has one channel, not 2"},
      {"Yamaha, 3 channels", codec_format(0x20, 3, 8000, 1024, 4),
       "0x0020 is not decoded: Yamaha ADPCM has one or two channels, not 3"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file("a.wav", codec_file(c.format, noise_bytes(4000, 3)));
    Recording recording = open_recording();
    EXPECT_EQ(recording.encoding, SampleEncoding::not_decoded);
    EXPECT_EQ(recording.frame_count, 0);
    close_recording(recording);
    make_headless_picture();
    testing::internal::CaptureStderr();
    draw_spectrogram();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("tonmira_scope: a.wav: format tag ") + c.line + "; nothing is drawn\n");
    EXPECT_EQ(read_picture(), white_picture());
  }
}

}  // namespace
