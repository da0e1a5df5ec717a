// Recordings written by real tools (sox, ffmpeg) in the layouts people have:
// each must give the picture of a canonical mono float file holding the
// per-frame means of its samples. The samples come from the same tool,
// converted once more to headerless raw data, and are decoded here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// One second of stereo: 440 Hz on the left with a click after the middle,
// 660 Hz on the right.
Bytes stereo_source() {
  const std::vector<float> left = sine(440.0, 0.3, rate, rate);
  const std::vector<float> right = sine(660.0, 0.2, rate, rate);
  std::vector<float> interleaved;
  for (int frame = 0; frame < rate; ++frame) {
    interleaved.push_back(frame == rate / 2 + 300 ? 0.9f : left[frame]);
    interleaved.push_back(right[frame]);
  }
  return canonical_wav(rate, interleaved, channels);
}

enum class Raw { float32, signed16, signed24 };

// Little-endian raw samples decoded: v / 2^15, v / 2^23 or the float bits.
std::vector<double> decode(const Bytes& raw, Raw encoding) {
  std::vector<double> out;
  if (encoding == Raw::float32) {
    for (std::size_t at = 0; at + 4 <= raw.size(); at += 4) {
      float value;
      std::memcpy(&value, raw.data() + at, 4);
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

std::vector<float> frame_means(const std::vector<double>& samples) {
  std::vector<float> means;
  for (std::size_t at = 0; at + channels <= samples.size(); at += channels) {
    means.push_back(static_cast<float>((samples[at] + samples[at + 1]) / channels));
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
    write_file("source.wav", stereo_source());
    ASSERT_EQ(std::system(("(" + c.to_wav + ") 2>/dev/null").c_str()), 0) << c.to_wav;
    ASSERT_EQ(std::system(("(" + c.to_raw + ") 2>/dev/null").c_str()), 0) << c.to_raw;
    const Bytes tool_file = read_bytes("a.wav");
    EXPECT_NE(
        std::search(tool_file.begin(), tool_file.end(), c.header_mark.begin(), c.header_mark.end()),
        tool_file.end())
        << "the tool did not write the layout this case is about";
    const std::vector<float> means = frame_means(decode(read_bytes("a.raw"), c.raw));
    ASSERT_EQ(means.size(), std::size_t{rate});

    const std::vector<COLORREF> shown = picture_of_working_folder();
    write_file("a.wav", canonical_wav(rate, means));
    EXPECT_EQ(shown, picture_of_working_folder());
    EXPECT_TRUE(is_defined_picture(shown));
  }
}

}  // namespace
