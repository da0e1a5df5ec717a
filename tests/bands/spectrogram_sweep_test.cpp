#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <iterator>
#include <limits>
#include <vector>

#include "analysis.h"
#include "colour.h"
#include "picture.h"
#include "recorded_direct_bands.h"
#include "test_support.h"

namespace {

constexpr COLORREF violet = RGB(127, 2, 253);  // hue 270: a silent band
constexpr int width = 249;
constexpr int height = 231;

// Draws `file` with the real sweep into a fresh headless picture.
std::vector<COLORREF> sweep_picture(const Bytes& file) {
  ScratchFolder folder;
  write_file("a.wav", file);
  make_headless_picture();
  draw_spectrogram();
  return read_picture();
}

// The picture stated independently: every 64 frames of the W-frame
// stretch up to the picture's right edge, 8-pixel cells with band i on row
// 240 - i. The stretch holds `held` from frame `offset` on and silence
// elsewhere; silence adds exactly nothing to a band's sums (they start at
// +0), so the analysis of `held` alone at the same distances is the whole
// stretch's.
std::vector<COLORREF> expected_picture_of_held(const std::vector<float>& held, int offset,
                                               int stretch_length, int sample_rate) {
  std::vector<COLORREF> picture(width * height, white);
  BandMagnitudes magnitudes;
  for (int c = 0; c < stretch_length && c / 8 < width; c += 64) {
    direct_bands(held.data(), c - offset, static_cast<std::int32_t>(held.size()), sample_rate,
                 magnitudes);
    for (int band = 0; band < BAND_COUNT; ++band) {
      const int y = 240 - band;
      for (int x = c / 8; x < (c + 64) / 8; ++x) {
        if (x < width && y < height) {
          picture[y * width + x] = hsv_to_rgb(270.0 - 3.5 * magnitudes[band], 0.99, 0.99);
        }
      }
    }
  }
  return picture;
}

std::vector<COLORREF> expected_picture_of_stretch(const std::vector<float>& stretch,
                                                  int sample_rate) {
  return expected_picture_of_held(stretch, 0, static_cast<int>(stretch.size()), sample_rate);
}

// The stretch of a recording of these frames: W = 2 * trunc(sr * 0.02322)
// frames from n/2 - half - 1, silence outside the recording.
std::vector<COLORREF> expected_picture(const std::vector<float>& frames, int sample_rate) {
  const int half = static_cast<int>(sample_rate * 0.02322);
  if (half <= 0) return std::vector<COLORREF>(width * height, white);
  const auto count = static_cast<std::int64_t>(frames.size());
  const std::int64_t start = count / 2 - half - 1;
  std::vector<float> stretch(static_cast<std::size_t>(2 * half), 0.0f);
  for (int i = 0; i < 2 * half; ++i) {
    const std::int64_t j = start + i;
    if (j >= 0 && j < count) stretch[i] = frames[j];
  }
  return expected_picture_of_stretch(stretch, sample_rate);
}

// A tone with a click after the middle, so that both the stretch's start
// and each column's position show in the picture.
std::vector<float> tone_and_click(int sample_rate, int count) {
  std::vector<float> samples = sine(330.0, 0.02, sample_rate, count);
  samples[static_cast<std::size_t>(count / 2 + 300)] = 0.9f;
  return samples;
}

TEST(SpectrogramSweep, DrawsTheStretchAroundTheMiddle) {
  struct Case {
    const char* name;
    int sample_rate;
    int announced;   // samples announced by the header
    int held_count;  // samples the file holds: the recording
  };
  const Case cases[] = {
      {"44100 Hz, 32 columns", 44100, 8192, 8192},
      {"8000 Hz, 6 columns", 8000, 1000, 1000},
      {"22050 Hz, 16 columns", 22050, 4000, 4000},
      {"48000 Hz: last column partial", 48000, 6000, 6000},
      {"exactly W + 2 samples", 44100, 2050, 2050},
      {"recording shorter than the stretch", 44100, 700, 700},
      {"odd count", 22050, 1501, 1501},
      {"header claims more than the file holds", 44100, 9000, 4700},
      {"a single sample", 44100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples = tone_and_click(c.sample_rate, std::max(c.held_count, 2000));
    samples.resize(static_cast<std::size_t>(c.held_count));
    const Bytes file =
        with_u32_at(canonical_wav(static_cast<std::uint32_t>(c.sample_rate), samples), 40,
                    static_cast<std::uint32_t>(c.announced) * 4);
    EXPECT_EQ(sweep_picture(file), expected_picture(samples, c.sample_rate));
  }
}

TEST(SpectrogramSweep, NonFiniteAndExtremeSamplesGiveTheirColours) {
  std::vector<float> samples = tone_and_click(44100, 8192);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(),
                            3e38f,
                            -0.0f};
  for (std::size_t i = 0; i < std::size(specials); ++i) samples[3000 + 400 * i] = specials[i];
  const std::vector<COLORREF> picture = sweep_picture(canonical_wav(44100, samples));
  EXPECT_EQ(picture, expected_picture(samples, 44100));
  EXPECT_TRUE(is_defined_picture(picture));
}

// A loud tone (magnitude near 1000 in its own band) is one solid red band
// around its row in every column: every magnitude from 180 up is red, so the
// strength does not run through the rainbow again as stripes.
TEST(SpectrogramSweep, LoudToneIsOneRedBand) {
  constexpr COLORREF red = RGB(253, 2, 2);
  const int tone_row = 240 - 95;  // 440 Hz is band 95
  const std::vector<float> samples = sine(440.0, 0.9, 44100, 8192);
  const std::vector<COLORREF> picture = sweep_picture(canonical_wav(44100, samples));
  EXPECT_EQ(picture, expected_picture(samples, 44100));
  for (int x = 0; x < width; x += 8) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    std::vector<int> red_rows;
    for (int y = 0; y < height; ++y) {
      if (picture[y * width + x] == red) red_rows.push_back(y);
    }
    ASSERT_FALSE(red_rows.empty());
    EXPECT_EQ(red_rows.back() - red_rows.front() + 1, static_cast<int>(red_rows.size()))
        << "red rows are not one band";
    EXPECT_LE(red_rows.front(), tone_row - 2);
    EXPECT_GE(red_rows.back(), tone_row + 2);
  }
}

// Where the sweep draws, independently of the analysis: a silent file makes
// every drawn cell violet.
TEST(SpectrogramSweep, SilentFileFillsTheWorkedColumnRanges) {
  struct Case {
    int sample_rate;
    int x_end;  // first x not drawn (the 249-pixel picture clips the rest)
  };
  const Case cases[] = {{8000, 48}, {22050, 128}, {44100, 249}, {48000, 249}, {1000, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample_rate);
    const std::vector<COLORREF> picture = sweep_picture(
        canonical_wav(static_cast<std::uint32_t>(c.sample_rate), std::vector<float>(10000, 0.0f)));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool drawn = y >= 1 && x < c.x_end;
        ASSERT_EQ(picture[y * width + x], drawn ? violet : white) << "x " << x << ", y " << y;
      }
    }
  }
}

TEST(SpectrogramSweep, RatesWithoutAStretchLeaveThePictureWhite) {
  for (const std::uint32_t rate : {0u, 1u, 43u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(sweep_picture(canonical_wav(rate, sine(440, 0.5, 44100, 4000))),
              std::vector<COLORREF>(width * height, white));
  }
}

TEST(SpectrogramSweep, AbsurdRateAndSizeFinishWithTheirPicture) {
  // 2^31 - 1 Hz makes the stretch about 10^8 frames, so every sample of the
  // file lies inside it, from frame half - 31 on (the recording's middle is
  // the stretch's); a claim of 2 GiB of data changes nothing, the recording
  // is what the file holds.
  const std::int32_t rate = 0x7FFFFFFF;
  const std::vector<float> samples = sine(440, 0.5, 44100, 64);
  const Bytes file = canonical_wav(rate, samples);
  Bytes claim = file;
  claim[43] = 0x80;
  const std::vector<COLORREF> loud = sweep_picture(file);
  EXPECT_EQ(sweep_picture(claim), loud);
  const auto half = static_cast<std::int32_t>(rate * 0.02322);
  EXPECT_EQ(loud, expected_picture_of_held(samples, half - 31, 2 * half, rate));
  EXPECT_TRUE(is_defined_picture(loud));
  // The samples reach the drawn columns: not only silence.
  EXPECT_NE(std::count(loud.begin(), loud.end(), violet), static_cast<long>(width * (height - 1)));
}

// The analysed signal is the mean of each frame's channels, so each tone
// keeps its own band whatever the channel count.
TEST(SpectrogramSweep, ChannelsAreMixedFrameByFrame) {
  struct Case {
    const char* name;
    int channels;
    std::uint16_t bits;  // 32: float, 16: PCM
  };
  const Case cases[] = {{"stereo float", 2, 32}, {"six channels of 16-bit PCM", 6, 16}};
  const int rate = 44100;
  const int frames = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> channels;
    for (int channel = 0; channel < c.channels; ++channel) {
      channels.push_back(sine(220.0 * (channel + 1), 0.4 / (channel + 1), rate, frames));
    }
    channels[0][frames / 2 + 300] = 0.9f;
    Bytes data;
    std::vector<float> mean(frames);
    for (int frame = 0; frame < frames; ++frame) {
      double sum = 0.0;
      for (const std::vector<float>& channel : channels) {
        if (c.bits == 16) {
          const auto value = static_cast<std::int16_t>(std::lround(channel[frame] * 32767));
          append_u16(data, static_cast<std::uint16_t>(value));
          sum += static_cast<float>(value / 32768.0);
        } else {
          append_floats(data, {channel[frame]});
          sum += channel[frame];
        }
      }
      mean[frame] = static_cast<float>(sum / c.channels);
    }
    const std::uint16_t tag = c.bits == 16 ? 1 : 3;
    const Bytes file = riff_wave(
        chunk("fmt ", format_body(tag, static_cast<std::uint16_t>(c.channels), rate, c.bits)) +
        chunk("data", data));
    EXPECT_EQ(sweep_picture(file), expected_picture(mean, rate));
  }
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// An RF64 recording of more than 2^31 frames (8 GiB, sparse: it costs no
// disk) whose only sound is at its middle: the stretch is found, and only it
// is read.
TEST(SpectrogramSweep, LongRf64RecordingShowsItsMiddle) {
  const int rate = 44100;
  const std::uint64_t frames = (std::uint64_t{1} << 31) + 12345;
  const Bytes head =
      riff_wave(chunk("ds64", ds64_body(frames * 4)) + chunk("fmt ", float_format_body(rate, 1)) +
                with_u32_at(chunk("data", {}), 4, 0xFFFFFFFF));
  const std::int64_t start = static_cast<std::int64_t>(frames / 2) - 1024 - 1;
  const std::vector<float> stretch = tone_and_click(rate, 2048);

  ScratchFolder folder;
  {
    std::ofstream file("a.wav", std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
    file.seekp(static_cast<std::streamoff>(head.size() + start * 4));
    const Bytes sound = floats(stretch);
    file.write(reinterpret_cast<const char*>(sound.data()),
               static_cast<std::streamsize>(sound.size()));
  }
  ASSERT_EQ(truncate("a.wav", static_cast<off_t>(head.size() + frames * 4)), 0);

  make_headless_picture();
  const long before = resident_kib();
  draw_spectrogram();
  const long grown = resident_kib() - before;
  EXPECT_EQ(read_picture(), expected_picture_of_stretch(stretch, rate));
  EXPECT_LT(grown, 16 * 1024) << "resident memory grew by " << grown << " KiB";
}

}  // namespace
