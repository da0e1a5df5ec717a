// The real program in a real X window, on a private Xvfb server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis.h"
#include "test_support.h"
#include "window_probe.h"

#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t white = 0x00FFFFFF;
constexpr std::uint32_t violet = 127 | 2 << 8 | 253 << 16;
constexpr int width = 249;
constexpr int height = 231;

class ProgramWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << "Xvfb did not start; see " << log_path_;
    display_ = open_display(server_.display(), 10s);
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (program_ > 0 && !wait_for_exit(program_, 0ms)) kill_and_reap(program_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Starts the program in the scratch folder and waits for its window.
  Window start_program() {
    program_ = spawn({TONMIRA_SCOPE_PATH}, {folder_.path().string(), server_.display(),
                                            (folder_.path() / "out.log").string()});
    return wait_for_window(display_, "tonmira_scope", 30s);
  }

  // Asks the window to close as a window manager would; the exit status, or -1.
  int close_program(Window window) {
    send_close_request(display_, window);
    const std::optional<int> status = wait_for_exit(program_, 10s);
    if (status) program_ = -1;
    return status.value_or(-1);
  }

  ScratchFolder folder_;
  std::string log_path_ = (folder_.path() / "xvfb.log").string();
  XvfbServer server_{log_path_};
  Display* display_ = nullptr;
  pid_t program_ = -1;
};

TEST_F(ProgramWindow, ShowsTheHeadlessPictureRepaintsItAndClosesCleanly) {
  std::vector<float> samples = sine(330.0, 0.05, 44100, 8192);
  samples[4096 + 300] = 0.9f;
  write_file("a.wav", canonical_wav(44100, samples));
  make_headless_picture();
  draw_spectrogram();
  const Pixels expected = read_picture();

  const auto started = Clock::now();
  const Window window = start_program();
  ASSERT_NE(window, 0u) << "no window named tonmira_scope appeared";
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window, &attributes);
  EXPECT_EQ(attributes.width, width);
  EXPECT_EQ(attributes.height, height);
  XClassHint class_hint{};
  ASSERT_TRUE(XGetClassHint(display_, window, &class_hint));
  EXPECT_STREQ(class_hint.res_class, "tonmira_scope");
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);
  ASSERT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));
  std::cout << "start to first full paint: "
            << std::chrono::duration<double, std::milli>(Clock::now() - started).count() << " ms\n";

  // Without the file a recomputed picture would differ: repaints must copy
  // the stored one.
  std::filesystem::remove("a.wav");
  for (int round = 0; round < 3; ++round) {
    cover_and_uncover(display_, window);
    ASSERT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s))
        << "round " << round;
  }
  EXPECT_EQ(close_program(window), 0);
}

TEST_F(ProgramWindow, RepaintsThroughExposeBurstsAndResizesAndClosesDuringABurst) {
  write_file("a.wav", canonical_wav(22050, sine(880.0, 0.1, 22050, 5000)));
  make_headless_picture();
  draw_spectrogram();
  const Pixels expected = read_picture();

  const Window window = start_program();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));
  send_exposes(display_, window, 500);
  cover_and_uncover(display_, window);
  EXPECT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));

  // Larger than the picture: the stored area is still exactly the picture.
  XResizeWindow(display_, window, 400, 350);
  XSync(display_, False);
  cover_and_uncover(display_, window);
  EXPECT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));

  send_exposes(display_, window, 300);
  send_close_request(display_, window);
  send_exposes(display_, window, 300);
  const std::optional<int> status = wait_for_exit(program_, 10s);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  program_ = -1;
  EXPECT_EQ(*status, 0);
}

TEST_F(ProgramWindow, SilentRecordingShowsTheFixedColours) {
  write_file("a.wav", canonical_wav(44100, std::vector<float>(8192, 0.0f)));
  Pixels expected(width * height, violet);
  std::fill(expected.begin(), expected.begin() + width, white);  // row 0 is never drawn

  const Window window = start_program();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));
  EXPECT_EQ(close_program(window), 0);
}

TEST(ProgramWithoutDisplay, SaysSoAndExitsWithFailure) {
  ScratchFolder folder;
  const std::string log = (folder.path() / "out.log").string();
  const pid_t program = spawn({TONMIRA_SCOPE_PATH}, {folder.path().string(), std::nullopt, log});
  const std::optional<int> status = wait_for_exit(program, 30s);
  if (!status) kill_and_reap(program);
  ASSERT_TRUE(status.has_value()) << "the program hung without a display";
  EXPECT_NE(*status, 0);
  std::ifstream output(log);
  std::string first;
  std::string rest;
  std::getline(output, first);
  std::getline(output, rest, '\0');
  EXPECT_NE(first.find("display"), std::string::npos) << first;
  EXPECT_EQ(rest, "");
}

}  // namespace
