// The Windows program under Wine, on the display and Wine prefix the test
// script prepared (DISPLAY, WINEPREFIX), against the picture this build
// draws headless for the same client area. The program and Wine come from
// TONMIRA_WINDOWS_PROGRAM and TONMIRA_WINE (scripts/test-windows.sh sets
// them); without them the tests are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "test_support.h"
#include "window_probe.h"

namespace {

using namespace std::chrono_literals;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A 16-bit PCM file of interleaved frames, as most recorders write them.
Bytes pcm16_wav(std::uint32_t sample_rate, std::uint16_t channels,
                const std::vector<float>& interleaved) {
  Bytes data;
  for (const float sample : interleaved) {
    append_u16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767.0f)));
  }
  return riff_wave(chunk("fmt ", format_body(1, channels, sample_rate, 16)) + chunk("data", data));
}

Bytes stereo_pcm16_at_48000() {
  const std::vector<float> left = sine(440.0, 0.4, 48000, 48000);
  const std::vector<float> right = sine(1250.0, 0.3, 48000, 48000);
  std::vector<float> interleaved;
  for (std::size_t frame = 0; frame < left.size(); ++frame) {
    interleaved.push_back(left[frame]);
    interleaved.push_back(right[frame]);
  }
  return pcm16_wav(48000, 2, interleaved);
}

class WindowsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program_path_.empty() || wine_.empty() || display_name_.empty()) {
      GTEST_SKIP() << "needs TONMIRA_WINDOWS_PROGRAM, TONMIRA_WINE and DISPLAY: "
                      "run by scripts/test-windows.sh";
    }
    display_ = open_display(display_name_, 10s);
    ASSERT_NE(display_, nullptr) << "no display " << display_name_;
  }

  void TearDown() override {
    if (program_ > 0 && !wait_for_exit(program_, 0ms)) kill_and_reap(program_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Runs the program on what the scratch folder holds, compares the client
  // area with the headless picture of the same size, and closes it as a
  // window manager would.
  void expect_headless_picture_and_clean_close() {
    program_ = spawn({wine_, program_path_}, {folder_.path().string(), display_name_,
                                              (folder_.path() / "wine.log").string()});
    // Wine's first program in a prefix starts its services: allow for it.
    const Window window = wait_for_window(display_, "tonmira_scope", 60s);
    ASSERT_NE(window, 0u) << "no window named tonmira_scope; see " << (folder_.path() / "wine.log");
    // Without a window manager Wine leaves the frame to one, so its X window
    // is the client area: its size is GetClientRect's.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
    std::cout << "client area under Wine: " << attributes.width << " x " << attributes.height
              << "\n";
    make_headless_picture(attributes.width, attributes.height);
    draw_spectrogram();
    const Pixels expected = read_picture();
    EXPECT_TRUE(
        wait_for_pixels(display_, window, attributes.width, attributes.height, expected, 20s))
        << describe_difference(window, attributes.width, attributes.height, expected);

    send_close_request(display_, window);
    const std::optional<int> status = wait_for_exit(program_, 20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end on a close request";
    program_ = -1;
    EXPECT_EQ(*status, 0);
  }

  std::string describe_difference(Window window, int width, int height, const Pixels& expected) {
    const Pixels shown = read_window(display_, window, width, height);
    int differing = 0;
    std::string first;
    for (int i = 0; i < width * height && i < static_cast<int>(shown.size()); ++i) {
      if (shown[i] == expected[i]) continue;
      if (differing++ == 0) {
        first = "first at (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                "): shown " + std::to_string(shown[i]) + ", expected " +
                std::to_string(expected[i]);
      }
    }
    return std::to_string(differing) + " pixels differ; " + first;
  }

  const std::string program_path_ = environment("TONMIRA_WINDOWS_PROGRAM");
  const std::string wine_ = environment("TONMIRA_WINE");
  const std::string display_name_ = environment("DISPLAY");
  ScratchFolder folder_;
  Display* display_ = nullptr;
  pid_t program_ = -1;
};

TEST_F(WindowsProgram, DemoRecording) {
  ASSERT_EQ(std::system((std::string(MAKE_DEMO_WAV_PATH) + " a.wav").c_str()), 0);
  expect_headless_picture_and_clean_close();
}

TEST_F(WindowsProgram, StereoPcm16At48000) {
  write_file("a.wav", stereo_pcm16_at_48000());
  expect_headless_picture_and_clean_close();
}

TEST_F(WindowsProgram, MonoFloatAt192000) {
  std::vector<float> samples = sine(2000.0, 0.2, 192000, 192000);
  samples[96000 + 500] = 0.9f;
  write_file("a.wav", canonical_wav(192000, samples));
  expect_headless_picture_and_clean_close();
}

TEST_F(WindowsProgram, NoRecording) { expect_headless_picture_and_clean_close(); }

// The stream codecs, one file each: codes that are the high bytes of a
// tone's 16-bit samples, two seconds or more of every codec.
struct StreamCodecFile {
  const char* name;
  std::uint16_t tag;
  std::uint16_t channels;
  std::uint32_t sample_rate;
  std::uint16_t block_align;
  std::uint16_t bits;
  Bytes extension;
};

// Test names and failures show the codec's name, not the struct's bytes.
void PrintTo(const StreamCodecFile& codec, std::ostream* out) { *out << codec.name; }

class WindowsProgramStreamCodec : public WindowsProgram,
                                  public ::testing::WithParamInterface<StreamCodecFile> {};

TEST_P(WindowsProgramStreamCodec, ShowsThePictureOfItsFile) {
  const StreamCodecFile& codec = GetParam();
  const std::vector<float> tone = sine(700.0, 0.5, 8000, 40000);
  Bytes codes;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    codes.push_back(static_cast<unsigned char>(static_cast<int>(tone[i] * 32767) >> 8 ^ i));
  }
  write_file("a.wav", riff_wave(chunk("fmt ", codec_format_body(codec.tag, codec.channels,
                                                                codec.sample_rate, codec.block_align,
                                                                codec.bits, codec.extension)) +
                                chunk("data", codes)));
  expect_headless_picture_and_clean_close();
}

INSTANTIATE_TEST_SUITE_P(
    EachCodec, WindowsProgramStreamCodec,
    ::testing::Values(StreamCodecFile{"Gsm610", 0x31, 1, 8000, 65, 0, {2, 0, 0x40, 0x01}},
                      StreamCodecFile{"G721", 0x40, 1, 8000, 64, 4, {2, 0, 0, 0}},
                      StreamCodecFile{"G726At40k", 0x45, 1, 8000, 5, 5, {0, 0}},
                      StreamCodecFile{"G722", 0x28F, 1, 16000, 1, 4, {0, 0}},
                      StreamCodecFile{"YamahaStereo", 0x20, 2, 22050, 1024, 4, {0, 0}}),
    [](const ::testing::TestParamInfo<StreamCodecFile>& info) { return info.param.name; });

}  // namespace
