// Recordings written by real tools (sox, ffmpeg, libsndfile through
// python3-soundfile) in the layouts and encodings people have: each must
// give the picture of a canonical mono float file holding the per-frame
// means of its samples. The samples come from a tool's own decoding,
// converted to headerless raw data and read here. A RIFX file must also give
// the frames of its RIFF twin, the same samples written little-endian by the
// same tool. Encodings the program does not decode must leave the picture
// white and say so on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "test_support.h"

namespace {

constexpr int rate = 44100;
constexpr int channels = 2;

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes read_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One second of stereo at `sample_rate`: 440 Hz on the left with a click
// after the middle, 660 Hz on the right, loud enough to use the codecs'
// range.
Bytes stereo_source(int sample_rate) {
  const std::vector<float> left = sine(440.0, 0.6, sample_rate, sample_rate);
  const std::vector<float> right = sine(660.0, 0.3, sample_rate, sample_rate);
  std::vector<float> interleaved;
  for (int frame = 0; frame < sample_rate; ++frame) {
    interleaved.push_back(frame == sample_rate / 2 + 300 ? 0.9f : left[frame]);
    interleaved.push_back(right[frame]);
  }
  return canonical_wav(static_cast<std::uint32_t>(sample_rate), interleaved, channels);
}

enum class Raw { float32, signed16, signed24 };

// The tools write raw samples little-endian; this host may be big-endian.
std::uint64_t little_endian_bits(const unsigned char* at, int bytes) {
  std::uint64_t bits = 0;
  for (int i = bytes - 1; i >= 0; --i) bits = bits << 8 | at[i];
  return bits;
}

// Little-endian raw samples decoded: v / 2^15, v / 2^23 or the float bits.
std::vector<float> decode(const Bytes& raw, Raw encoding) {
  std::vector<float> out;
  if (encoding == Raw::float32) {
    for (std::size_t at = 0; at + 4 <= raw.size(); at += 4) {
      const auto bits = static_cast<std::uint32_t>(little_endian_bits(raw.data() + at, 4));
      float value;
      std::memcpy(&value, &bits, 4);
      out.push_back(value);
    }
    return out;
  }
  const int width = encoding == Raw::signed16 ? 2 : 3;
  for (std::size_t at = 0; at + width <= raw.size(); at += width) {
    std::int32_t value = 0;
    for (int i = 0; i < width; ++i) value |= std::int32_t{raw[at + i]} << (8 * i);
    const std::int32_t sign = std::int32_t{1} << (8 * width - 1);
    value = (value ^ sign) - sign;
    out.push_back(static_cast<float>(value / static_cast<double>(sign)));
  }
  return out;
}

// Each frame's mean, summed in double in channel order.
std::vector<float> means_of(const std::vector<float>& samples, int channel_count) {
  std::vector<float> means;
  for (std::size_t at = 0; at + channel_count <= samples.size(); at += channel_count) {
    double sum = 0.0;
    for (int channel = 0; channel < channel_count; ++channel) sum += samples[at + channel];
    means.push_back(static_cast<float>(sum / channel_count));
  }
  return means;
}

std::vector<COLORREF> picture_of_working_folder() {
  make_headless_picture();
  draw_spectrogram();
  return read_picture();
}

TEST(ToolRecordings, ShowTheMeanOfTheirChannels) {
  if (!have("sox") || !have("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
  const std::string ffmpeg = "ffmpeg -nostdin -loglevel error -y -i source.wav ";
  // Raw input has no length, so the WAV header sox writes into a pipe holds
  // its placeholder size.
  const std::string sox_raw_float =
      "sox source.wav -t raw - | sox -t raw -r 44100 -e floating-point -b 32 -c 2 - ";
  struct Case {
    const char* name;
    std::string to_wav;
    std::string to_raw;
    Raw raw;
    Bytes header_mark;  // bytes the tool's file must hold
  };
  const Case cases[] = {
      {"sox, stereo float",
       "sox source.wav -e floating-point -b 32 a.wav",
       "sox source.wav -e floating-point -b 32 -t raw a.raw",
       Raw::float32,
       {}},
      {"sox, 16-bit",
       "sox source.wav -D -e signed-integer -b 16 a.wav",
       "sox source.wav -D -e signed-integer -b 16 -t raw a.raw",
       Raw::signed16,
       {}},
      {"sox, 24-bit (extensible)",
       "sox source.wav -D -e signed-integer -b 24 a.wav",
       "sox source.wav -D -e signed-integer -b 24 -t raw a.raw",
       Raw::signed24,
       {0xFE, 0xFF}},
      {"ffmpeg, RF64",
       ffmpeg + "-c:a pcm_s16le -rf64 always a.wav",
       ffmpeg + "-f s16le a.raw",
       Raw::signed16,
       {'R', 'F', '6', '4'}},
      {"sox into a pipe",
       sox_raw_float + "-D -e signed-integer -b 16 -t wav - | cat >a.wav",
       sox_raw_float + "-D -e signed-integer -b 16 -t raw a.raw",
       Raw::signed16,
       {'d', 'a', 't', 'a', 0x00, 0xF0, 0xFF, 0x7F}},
      {"ffmpeg into a pipe",
       ffmpeg + "-c:a pcm_s24le -f wav - | cat >a.wav",
       ffmpeg + "-f s24le a.raw",
       Raw::signed24,
       {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file("source.wav", stereo_source(rate));
    ASSERT_EQ(std::system(("(" + c.to_wav + ") 2>/dev/null").c_str()), 0) << c.to_wav;
    ASSERT_EQ(std::system(("(" + c.to_raw + ") 2>/dev/null").c_str()), 0) << c.to_raw;
    const Bytes tool_file = read_bytes("a.wav");
    EXPECT_NE(
        std::search(tool_file.begin(), tool_file.end(), c.header_mark.begin(), c.header_mark.end()),
        tool_file.end())
        << "the tool did not write the layout this case is about";
    const std::vector<float> means = means_of(decode(read_bytes("a.raw"), c.raw), channels);
    ASSERT_EQ(means.size(), std::size_t{rate});

    const std::vector<COLORREF> shown = picture_of_working_folder();
    write_file("a.wav", canonical_wav(rate, means));
    EXPECT_EQ(shown, picture_of_working_folder());
    EXPECT_TRUE(is_defined_picture(shown));
  }
}

// The system's python, where Debian's python3-soundfile lives.
const std::string python = "/usr/bin/python3";

bool have_soundfile() {
  return std::system((python + " -c 'import soundfile' >/dev/null 2>&1").c_str()) == 0;
}

// libsndfile writes source.wav's samples (channels 1 or 2) as a.wav.
std::string sndfile_writes(const char* container, const char* subtype, const char* endian,
                           int channel_count) {
  return python + " -c \"import soundfile as sf; d, r = sf.read('source.wav', always_2d=True); " +
         "sf.write('a.wav', d[:, :" + std::to_string(channel_count) + "], r, format='" + container +
         "', subtype='" + subtype + "', endian='" + endian + "')\"";
}

// Reference decodings of a.wav, each into a.f64 as raw little-endian doubles
// holding sample / full scale, channels interleaved. sox holds samples as
// 32-bit integers, so it is a reference for integer and companded data only.
enum class Decoder { sndfile, sox, sox_w64, ffmpeg_exact };

std::string decode_command(Decoder decoder) {
  switch (decoder) {
    case Decoder::sndfile:
      return python + " -c \"import soundfile as sf; d, r = sf.read('a.wav', dtype='float64', " +
             "always_2d=True); d.astype('<f8').tofile('a.f64')\"";
    case Decoder::sox: return "sox a.wav -t raw -e floating-point -b 64 -L a.f64";
    case Decoder::sox_w64: return "sox -t w64 a.wav -t raw -e floating-point -b 64 -L a.f64";
    // ffmpeg's decoding only where it is exact: integer PCM and 64-bit float.
    case Decoder::ffmpeg_exact:
      return "ffmpeg -nostdin -loglevel error -y -i a.wav -f f64le -c:a pcm_f64le a.f64";
  }
  return {};
}

const char* decoder_name(Decoder decoder) {
  switch (decoder) {
    case Decoder::sndfile: return "libsndfile";
    case Decoder::sox:
    case Decoder::sox_w64: return "sox";
    case Decoder::ffmpeg_exact: return "ffmpeg";
  }
  return "";
}

// The decoded samples as floats, as the program rounds them.
std::vector<float> decoded_samples() {
  std::vector<float> out;
  const Bytes raw = read_bytes("a.f64");
  for (std::size_t at = 0; at + 8 <= raw.size(); at += 8) {
    const std::uint64_t bits = little_endian_bits(raw.data() + at, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    out.push_back(static_cast<float>(value));
  }
  return out;
}

struct Encoding {
  const char* name;
  // Writes a.wav from source.wav, for `channels` channels at its rate.
  std::string (*write)(int channels);
  std::vector<Decoder> decoders;
  Bytes container;    // the file's first bytes
  std::uint16_t tag;  // its format tag (an extensible format's sub-format)
  // For RIFX: writes the same samples as RIFF, which must give the same frames.
  std::string (*riff_twin)(int channels) = nullptr;
};

std::string sox_writes(const std::string& options, int channel_count) {
  return "sox source.wav -D -c " + std::to_string(channel_count) + " " + options + " a.wav";
}

std::string ffmpeg_writes(const std::string& options, int channel_count) {
  return "ffmpeg -nostdin -loglevel error -y -i source.wav -ac " + std::to_string(channel_count) +
         " " + options + " a.wav";
}

const Bytes riff = {'R', 'I', 'F', 'F'};
const Bytes rifx = {'R', 'I', 'F', 'X'};
const Bytes w64 = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11};

const Encoding encodings[] = {
    {"sox 8-bit unsigned",
     [](int c) { return sox_writes("-e unsigned-integer -b 8", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"sox 32-bit integer (extensible)",
     [](int c) { return sox_writes("-e signed-integer -b 32", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"sox 64-bit float",
     [](int c) { return sox_writes("-e floating-point -b 64", c); },
     {Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     3},
    {"sox A-law",
     [](int c) { return sox_writes("-e a-law", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     6},
    {"sox mu-law",
     [](int c) { return sox_writes("-e u-law", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     7},
    {"sox IMA ADPCM",
     [](int c) { return sox_writes("-e ima-adpcm", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     0x11},
    {"sox MS ADPCM",
     [](int c) { return sox_writes("-e ms-adpcm", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     2},
    {"sox RIFX 16-bit",
     [](int c) { return sox_writes("-B -e signed-integer -b 16", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     1,
     [](int c) { return sox_writes("-L -e signed-integer -b 16", c); }},
    {"sox RIFX 32-bit float",
     [](int c) { return sox_writes("-B -e floating-point -b 32", c); },
     {Decoder::sndfile},
     rifx,
     3,
     [](int c) { return sox_writes("-L -e floating-point -b 32", c); }},
    {"sox RIFX IMA ADPCM",
     [](int c) { return sox_writes("-B -e ima-adpcm", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     0x11,
     [](int c) { return sox_writes("-L -e ima-adpcm", c); }},
    {"sox RIFX MS ADPCM",
     [](int c) { return sox_writes("-B -e ms-adpcm", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     2,
     [](int c) { return sox_writes("-L -e ms-adpcm", c); }},
    {"sox Wave64 24-bit",
     [](int c) { return sox_writes("-e signed-integer -b 24 -t w64", c); },
     {Decoder::sox_w64, Decoder::sndfile},
     w64,
     1},
    {"ffmpeg 8-bit unsigned",
     [](int c) { return ffmpeg_writes("-c:a pcm_u8", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"ffmpeg 32-bit integer (extensible)",
     [](int c) { return ffmpeg_writes("-c:a pcm_s32le", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"ffmpeg 64-bit float (extensible)",
     [](int c) { return ffmpeg_writes("-c:a pcm_f64le", c); },
     {Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     3},
    {"ffmpeg A-law",
     [](int c) { return ffmpeg_writes("-c:a pcm_alaw", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     6},
    {"ffmpeg mu-law",
     [](int c) { return ffmpeg_writes("-c:a pcm_mulaw", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     7},
    {"ffmpeg IMA ADPCM",
     [](int c) { return ffmpeg_writes("-c:a adpcm_ima_wav", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     0x11},
    {"ffmpeg MS ADPCM",
     [](int c) { return ffmpeg_writes("-c:a adpcm_ms", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     2},
    {"ffmpeg 64-bit PCM (extensible)",
     [](int c) { return ffmpeg_writes("-c:a pcm_s64le", c); },
     {Decoder::ffmpeg_exact},
     riff,
     1},
    {"ffmpeg Wave64 16-bit",
     [](int c) { return ffmpeg_writes("-c:a pcm_s16le -f w64", c); },
     {Decoder::sndfile},
     w64,
     1},
    {"ffmpeg Wave64 IMA ADPCM",
     [](int c) { return ffmpeg_writes("-c:a adpcm_ima_wav -f w64", c); },
     {Decoder::sndfile},
     w64,
     0x11},
    {"libsndfile 8-bit unsigned",
     [](int c) { return sndfile_writes("WAV", "PCM_U8", "FILE", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"libsndfile 32-bit integer",
     [](int c) { return sndfile_writes("WAV", "PCM_32", "FILE", c); },
     {Decoder::sox, Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     1},
    {"libsndfile 64-bit float",
     [](int c) { return sndfile_writes("WAV", "DOUBLE", "FILE", c); },
     {Decoder::sndfile, Decoder::ffmpeg_exact},
     riff,
     3},
    {"libsndfile A-law",
     [](int c) { return sndfile_writes("WAV", "ALAW", "FILE", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     6},
    {"libsndfile mu-law",
     [](int c) { return sndfile_writes("WAV", "ULAW", "FILE", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     7},
    {"libsndfile IMA ADPCM",
     [](int c) { return sndfile_writes("WAV", "IMA_ADPCM", "FILE", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     0x11},
    {"libsndfile MS ADPCM",
     [](int c) { return sndfile_writes("WAV", "MS_ADPCM", "FILE", c); },
     {Decoder::sox, Decoder::sndfile},
     riff,
     2},
    {"libsndfile RIFX 24-bit",
     [](int c) { return sndfile_writes("WAV", "PCM_24", "BIG", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     1,
     [](int c) { return sndfile_writes("WAV", "PCM_24", "LITTLE", c); }},
    {"libsndfile RIFX 64-bit float",
     [](int c) { return sndfile_writes("WAV", "DOUBLE", "BIG", c); },
     {Decoder::sndfile},
     rifx,
     3,
     [](int c) { return sndfile_writes("WAV", "DOUBLE", "LITTLE", c); }},
    {"libsndfile RIFX IMA ADPCM",
     [](int c) { return sndfile_writes("WAV", "IMA_ADPCM", "BIG", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     0x11,
     [](int c) { return sndfile_writes("WAV", "IMA_ADPCM", "LITTLE", c); }},
    {"libsndfile RIFX MS ADPCM",
     [](int c) { return sndfile_writes("WAV", "MS_ADPCM", "BIG", c); },
     {Decoder::sox, Decoder::sndfile},
     rifx,
     2,
     [](int c) { return sndfile_writes("WAV", "MS_ADPCM", "LITTLE", c); }},
    {"libsndfile Wave64 float",
     [](int c) { return sndfile_writes("W64", "FLOAT", "FILE", c); },
     {Decoder::sndfile},
     w64,
     3},
    {"libsndfile Wave64 mu-law",
     [](int c) { return sndfile_writes("W64", "ULAW", "FILE", c); },
     {Decoder::sox_w64, Decoder::sndfile},
     w64,
     7},
    {"libsndfile Wave64 IMA ADPCM",
     [](int c) { return sndfile_writes("W64", "IMA_ADPCM", "FILE", c); },
     {Decoder::sox_w64, Decoder::sndfile},
     w64,
     0x11},
    {"libsndfile Wave64 MS ADPCM",
     [](int c) { return sndfile_writes("W64", "MS_ADPCM", "FILE", c); },
     {Decoder::sox_w64, Decoder::sndfile},
     w64,
     2},
};

bool run_quietly(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// The format tag the file's format chunk holds (RIFF, RIFX or Wave64:
// the two bytes after the chunk header, in either byte order).
std::optional<std::uint16_t> format_tag_of(const Bytes& file) {
  const Bytes id = {'f', 'm', 't', ' '};
  const auto at = std::search(file.begin(), file.end(), id.begin(), id.end());
  if (at == file.end()) return std::nullopt;
  const bool wave64 = file.size() > 4 && file[0] == 'r';
  const auto tag = static_cast<std::size_t>(at - file.begin()) + (wave64 ? 24 : 8);
  if (tag + 2 > file.size()) return std::nullopt;
  const bool big = file[3] == 'X';
  auto u16 = [&](std::size_t i) {
    return static_cast<std::uint16_t>(big ? file[i] << 8 | file[i + 1]
                                          : file[i] | file[i + 1] << 8);
  };
  const std::size_t sub_format = tag + 24;  // WAVE_FORMAT_EXTENSIBLE's
  if (u16(tag) == 0xFFFE && sub_format + 2 <= file.size()) return u16(sub_format);
  return u16(tag);
}

// Every frame the reader gives for a.wav, each the mean of its channels.
std::vector<float> frames_of_working_folder() {
  Recording recording = open_recording();
  const std::vector<float> frames = load_mono_frames(recording, 0, recording.frame_count);
  close_recording(recording);
  return frames;
}

TEST(SlowToolRecordings, EncodingsAndContainersShowTheirDecodedSamples) {
  if (!have("sox") || !have("ffmpeg") || !have_soundfile()) {
    GTEST_SKIP() << "sox, ffmpeg or python3-soundfile is not installed";
  }
  struct Layout {  // of the recording the tool writes
    int sample_rate;
    int channels;
  };
  const Layout layouts[] = {{8000, 1}, {8000, 2}, {44100, 1}, {48000, 2}};
  for (const Encoding& encoding : encodings) {
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(testing::Message() << encoding.name << ", " << layout.sample_rate << " Hz, "
                                      << layout.channels << " channel(s)");
      ScratchFolder folder;
      write_file("source.wav", stereo_source(layout.sample_rate));
      const std::string command = encoding.write(layout.channels);
      ASSERT_TRUE(run_quietly(command)) << command;
      const Bytes tool_file = read_bytes("a.wav");
      EXPECT_EQ(format_tag_of(tool_file), encoding.tag)
          << "the tool did not write the encoding this case is about";
      EXPECT_TRUE(
          tool_file.size() >= encoding.container.size() &&
          std::equal(encoding.container.begin(), encoding.container.end(), tool_file.begin()))
          << "the tool did not write the container this case is about";

      const std::vector<float> shown_frames = frames_of_working_folder();
      if (encoding.riff_twin != nullptr) {
        SCOPED_TRACE("against the RIFF twin");
        std::filesystem::rename("a.wav", "rifx.wav");
        const std::string twin = encoding.riff_twin(layout.channels);
        ASSERT_TRUE(run_quietly(twin)) << twin;
        const Bytes twin_file = read_bytes("a.wav");
        EXPECT_TRUE(std::equal(riff.begin(), riff.end(), twin_file.begin()));
        EXPECT_EQ(frames_of_working_folder(), shown_frames);
        std::filesystem::rename("rifx.wav", "a.wav");
      }
      const std::vector<COLORREF> shown = picture_of_working_folder();
      EXPECT_TRUE(is_defined_picture(shown));
      for (const Decoder decoder : encoding.decoders) {
        SCOPED_TRACE(testing::Message() << "decoded by " << decoder_name(decoder));
        ASSERT_TRUE(run_quietly(decode_command(decoder))) << decode_command(decoder);
        const std::vector<float> means = means_of(decoded_samples(), layout.channels);
        ASSERT_GE(means.size(), std::size_t(layout.sample_rate));
        EXPECT_EQ(shown_frames, means);
        write_file("b.wav", canonical_wav(static_cast<std::uint32_t>(layout.sample_rate), means));
        std::filesystem::rename("a.wav", "tool.wav");
        std::filesystem::rename("b.wav", "a.wav");
        EXPECT_EQ(shown, picture_of_working_folder());
        std::filesystem::rename("tool.wav", "a.wav");
      }
    }
  }
}

// Ten seconds of `channels` channels at `sample_rate`: the stereo source's
// two tones, a rising sweep and bursts of noise, so that the stream codecs'
// state has crossed hundreds of frames before the stretch.
Bytes long_source(int sample_rate, int channel_count) {
  constexpr int seconds = 10;
  const int frames = seconds * sample_rate;
  std::vector<float> interleaved;
  std::uint32_t seed = 12345;
  double phase = 0.0;
  for (int frame = 0; frame < frames; ++frame) {
    const double t = static_cast<double>(frame) / sample_rate;
    phase += 2.0 * 3.141592653589793 * (100.0 + 300.0 * t) / sample_rate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) *
                         ((frame / (sample_rate / 4)) % 3 == 0 ? 0.5 : 0.0);
    const double left = 0.45 * std::sin(2.0 * 3.141592653589793 * 440.0 * t) +
                        0.3 * std::sin(phase) + noise;
    const double right = 0.6 * std::sin(2.0 * 3.141592653589793 * 660.0 * t) - 0.2 * noise;
    interleaved.push_back(static_cast<float>(left));
    if (channel_count == 2) interleaved.push_back(static_cast<float>(right));
  }
  return canonical_wav(static_cast<std::uint32_t>(sample_rate), interleaved, channel_count);
}

// The reference decoders' 16-bit output, each into a.f64 as sample / 2^15.
const std::string s16_to_f64 =
    python + " -c \"import numpy as n; (n.fromfile('a.s16', '<i2') / 32768.0)" +
    ".astype('<f8').tofile('a.f64')\"";
const std::string sndfile_s16 =
    python + " -c \"import soundfile as sf; d, r = sf.read('a.wav', dtype='int16', " +
    "always_2d=True); d.astype('<i2').tofile('a.s16')\" && " + s16_to_f64;
const std::string ffmpeg_s16 =
    "ffmpeg -nostdin -loglevel error -y -i a.wav -f s16le -c:a pcm_s16le a.s16 && " + s16_to_f64;
// ffmpeg's own GSM decoder wraps where libgsm saturates: its libgsm one.
const std::string ffmpeg_libgsm_s16 =
    "ffmpeg -nostdin -loglevel error -y -c:a libgsm_ms -i a.wav -f s16le -c:a pcm_s16le a.s16 && " +
    s16_to_f64;
const std::string sox_s16 = "sox a.wav -t raw -e signed-integer -b 16 -L a.s16 && " + s16_to_f64;
const std::string sox_w64_s16 =
    "sox -t w64 a.wav -t raw -e signed-integer -b 16 -L a.s16 && " + s16_to_f64;

std::string ffmpeg_codec(const std::string& options) {
  return "ffmpeg -nostdin -loglevel error -y -i source.wav " + options + " a.wav";
}

std::string sndfile_codec(const char* container, const char* subtype,
                          const char* endian = "FILE") {
  return python + " -c \"import soundfile as sf; d, r = sf.read('source.wav', always_2d=True); " +
         "sf.write('a.wav', d, r, format='" + container + "', subtype='" + subtype +
         "', endian='" + endian + "')\"";
}

const Bytes rf64 = {'R', 'F', '6', '4'};

// Every stream codec from every tool that writes it: the frames the
// reference decoders give, and the picture of those frames as plain float.
TEST(SlowToolRecordings, StreamCodecsShowTheReferenceDecodersFrames) {
  if (!have("sox") || !have("ffmpeg") || !have_soundfile()) {
    GTEST_SKIP() << "sox, ffmpeg or python3-soundfile is not installed";
  }
  struct Case {
    const char* name;
    int source_rate;
    int source_channels;
    std::string write;
    std::vector<std::string> references;
    Bytes container;
    std::uint16_t tag;
  };
  const std::string sox_gsm = "sox source.wav -e gsm-full-rate a.wav";
  const std::vector<std::string> gsm_references = {sox_s16, sndfile_s16, ffmpeg_libgsm_s16};
  const Case cases[] = {
      {"GSM 06.10 by sox", 8000, 1, sox_gsm, gsm_references, riff, 0x31},
      {"GSM 06.10 by ffmpeg", 8000, 1, ffmpeg_codec("-c:a libgsm_ms"), gsm_references, riff, 0x31},
      {"GSM 06.10 by ffmpeg, RF64", 8000, 1, ffmpeg_codec("-c:a libgsm_ms -rf64 always"),
       {ffmpeg_libgsm_s16}, rf64, 0x31},
      {"GSM 06.10 by libsndfile", 8000, 1, sndfile_codec("WAV", "GSM610"), gsm_references, riff,
       0x31},
      {"GSM 06.10 by libsndfile, Wave64", 8000, 1, sndfile_codec("W64", "GSM610"),
       {sndfile_s16, sox_w64_s16}, w64, 0x31},
      {"G.721 by libsndfile", 8000, 1, sndfile_codec("WAV", "G721_32"), {sndfile_s16}, riff, 0x40},
      {"G.726 16 kbit/s by ffmpeg", 8000, 1, ffmpeg_codec("-c:a g726 -b:a 16k"), {ffmpeg_s16}, riff,
       0x45},
      {"G.726 24 kbit/s by ffmpeg", 8000, 1, ffmpeg_codec("-c:a g726 -b:a 24k"), {ffmpeg_s16}, riff,
       0x45},
      {"G.726 32 kbit/s by ffmpeg", 8000, 1, ffmpeg_codec("-c:a g726 -b:a 32k"), {ffmpeg_s16}, riff,
       0x45},
      {"G.726 40 kbit/s by ffmpeg", 8000, 1, ffmpeg_codec("-c:a g726 -b:a 40k"), {ffmpeg_s16}, riff,
       0x45},
      {"G.726 32 kbit/s by ffmpeg, Wave64", 8000, 1, ffmpeg_codec("-c:a g726 -b:a 32k -f w64"),
       {ffmpeg_s16}, w64, 0x45},
      {"G.722 by ffmpeg", 16000, 1, ffmpeg_codec("-c:a g722"), {ffmpeg_s16}, riff, 0x28F},
      {"G.722 by ffmpeg, RF64", 16000, 1, ffmpeg_codec("-c:a g722 -rf64 always"), {ffmpeg_s16}, rf64,
       0x28F},
      {"Yamaha ADPCM, mono, by ffmpeg", 22050, 1, ffmpeg_codec("-c:a adpcm_yamaha"), {ffmpeg_s16},
       riff, 0x20},
      {"Yamaha ADPCM, stereo, by ffmpeg", 44100, 2, ffmpeg_codec("-c:a adpcm_yamaha"),
       {ffmpeg_s16}, riff, 0x20},
      {"Yamaha ADPCM, stereo, by ffmpeg, Wave64", 44100, 2,
       ffmpeg_codec("-c:a adpcm_yamaha -f w64"), {ffmpeg_s16}, w64, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file("source.wav", long_source(c.source_rate, c.source_channels));
    ASSERT_TRUE(run_quietly(c.write)) << c.write;
    const Bytes tool_file = read_bytes("a.wav");
    EXPECT_EQ(format_tag_of(tool_file), c.tag)
        << "the tool did not write the encoding this case is about";
    EXPECT_TRUE(tool_file.size() >= c.container.size() &&
                std::equal(c.container.begin(), c.container.end(), tool_file.begin()))
        << "the tool did not write the container this case is about";
    const std::vector<float> shown_frames = frames_of_working_folder();
    ASSERT_GE(shown_frames.size(), std::size_t(9 * c.source_rate));
    const std::vector<COLORREF> shown = picture_of_working_folder();
    EXPECT_TRUE(is_defined_picture(shown));
    for (const std::string& reference : c.references) {
      SCOPED_TRACE(reference);
      ASSERT_TRUE(run_quietly(reference)) << reference;
      const std::vector<float> means = means_of(decoded_samples(), c.source_channels);
      EXPECT_EQ(shown_frames, means);
      write_file("b.wav", canonical_wav(static_cast<std::uint32_t>(c.source_rate), means));
      std::filesystem::rename("a.wav", "tool.wav");
      std::filesystem::rename("b.wav", "a.wav");
      EXPECT_EQ(shown, picture_of_working_folder());
      std::filesystem::rename("tool.wav", "a.wav");
    }
  }
}

// What the program does not decode: the picture stays white and one line
// on stderr names the tag.
TEST(ToolRecordings, UndecodedCodecsLeaveThePictureWhite) {
  if (!have("sox") || !have("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
  struct Case {
    const char* name;
    std::string write;
    const char* line;
  };
  const Case cases[] = {
      {"MP3 in a WAV file, by ffmpeg", ffmpeg_writes("-c:a libmp3lame -f wav", 2),
       "tonmira_scope: a.wav: format tag 0x0055 is not decoded; nothing is drawn\n"},
      {"SWF ADPCM, by ffmpeg", ffmpeg_writes("-c:a adpcm_swf -ar 22050", 1),
       "tonmira_scope: a.wav: format tag 0x5346 is not decoded; nothing is drawn\n"},
      {"AC-3, by ffmpeg", ffmpeg_writes("-c:a ac3 -f wav", 2),
       "tonmira_scope: a.wav: format tag 0x2000 is not decoded; nothing is drawn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file("source.wav", stereo_source(44100));
    ASSERT_TRUE(run_quietly(c.write)) << c.write;
    testing::internal::CaptureStderr();
    const std::vector<COLORREF> shown = picture_of_working_folder();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(shown, white_picture());
  }
}

}  // namespace
