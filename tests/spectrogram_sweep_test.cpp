#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "analysis.h"
#include "colour.h"
#include "picture.h"
#include "test_support.h"

namespace {

constexpr COLORREF white = 0x00FFFFFF;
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

// The picture stated independently: the W-sample stretch from n/2 - half - 1,
// zero where the file held nothing, analysed every 64 samples, 8-pixel cells
// with band i on row 240 - i.
std::vector<COLORREF> expected_picture(const std::vector<float>& held, std::int64_t count,
                                       int sample_rate) {
  std::vector<COLORREF> picture(width * height, white);
  const int half = static_cast<int>(sample_rate * 0.02322);
  const int stretch_length = 2 * half;
  if (stretch_length <= 0) return picture;
  const std::int64_t start = count / 2 - half - 1;
  std::vector<float> stretch(static_cast<std::size_t>(stretch_length), 0.0f);
  for (int i = 0; i < stretch_length; ++i) {
    const std::int64_t j = start + i;
    if (j >= 0 && j < static_cast<std::int64_t>(held.size())) stretch[i] = held[j];
  }
  BandMagnitudes magnitudes;
  for (int c = 0; c < stretch_length; c += 64) {
    analyse_bands(stretch.data(), c, stretch_length, sample_rate, magnitudes);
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
    int count;       // samples announced by the header
    int held_count;  // samples the file holds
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
    Bytes file = canonical_wav(static_cast<std::uint32_t>(c.sample_rate), samples);
    const std::uint32_t data_size = static_cast<std::uint32_t>(c.count) * 4;
    for (int i = 0; i < 4; ++i) file[40 + i] = static_cast<unsigned char>(data_size >> (8 * i));
    EXPECT_EQ(sweep_picture(file), expected_picture(samples, c.count, c.sample_rate));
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
  EXPECT_EQ(picture, expected_picture(samples, 8192, 44100));
  EXPECT_TRUE(is_defined_picture(picture));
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

TEST(SpectrogramSweep, AbsurdRateAndSizeFinishWithADefinedPicture) {
  // 2^31 - 1 Hz makes the stretch about 10^8 samples; the header claims 2 GiB
  // of data that the file does not hold.
  Bytes silent_claim = canonical_wav(0x7FFFFFFFu, sine(440, 0.5, 44100, 16));
  for (int i = 0; i < 4; ++i) silent_claim[40 + i] = i == 3 ? 0x80 : 0;
  const std::vector<COLORREF> picture = sweep_picture(silent_claim);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(picture[y * width + x], y >= 1 ? violet : white) << "x " << x << ", y " << y;
    }
  }

  // A short recording at that rate: every sample lies inside the stretch.
  const std::vector<float> samples = sine(440, 0.5, 44100, 64);
  const std::vector<COLORREF> loud = sweep_picture(canonical_wav(0x7FFFFFFFu, samples));
  EXPECT_EQ(loud[0], white);
  EXPECT_NE(std::count(loud.begin(), loud.end(), violet), static_cast<long>(width * (height - 1)));
}

}  // namespace
