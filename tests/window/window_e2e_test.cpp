// The real program in a real X window, on a private Xvfb server.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"

#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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
    program_ = spawn(program_command(), {folder_.path().string(), server_.display(),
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
  const Pixels expected = expected_picture_of(canonical_wav(44100, samples));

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
  const Pixels expected = expected_picture_of(canonical_wav(22050, sine(880.0, 0.1, 22050, 5000)));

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

TEST_F(ProgramWindow, DestroyedByAnotherClientEndsLikeAClose) {
  write_file("a.wav", canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  const Window window = start_program();
  ASSERT_NE(window, 0u);
  // As xdotool windowclose or a window manager's forced close do.
  XDestroyWindow(display_, window);
  XSync(display_, False);
  const std::optional<int> status = wait_for_exit(program_, 10s);
  ASSERT_TRUE(status.has_value()) << "the program outlived its window";
  program_ = -1;
  EXPECT_EQ(*status, 0);
}

TEST_F(ProgramWindow, NamesItsProcessAndHost) {
  write_file("a.wav", canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  const Window window = start_program();
  ASSERT_NE(window, 0u);
  // What xkill and task lists go by: this program's process, on this host.
  EXPECT_EQ(window_pid(display_, window), std::optional<long>(program_));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(window_client_machine(display_, window), std::optional<std::string>(host));
  EXPECT_EQ(close_program(window), 0);
}

// Voluntary context switches and CPU ticks of a process: both stay put while
// it is blocked.
std::pair<long, long> wakeups_and_cpu_ticks(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long switches = -1;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches = std::stol(line.substr(24));
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));  // after "pid (name) "
  std::string field;
  long user = 0;
  long system = 0;
  for (int index = 3; fields >> field; ++index) {  // field 3 is the state
    if (index == 14) user = std::stol(field);
    if (index == 15) system = std::stol(field);
  }
  return {switches, user + system};
}

TEST_F(ProgramWindow, UsesNoCpuWhileIdle) {
  const Pixels expected = expected_picture_of(canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  const Window window = start_program();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(wait_for_pixels(display_, window, width, height, expected, 10s));
  // Let the work that follows the first paint (the cursor) finish.
  auto before = wakeups_and_cpu_ticks(program_);
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(200ms);
    const auto now = wakeups_and_cpu_ticks(program_);
    if (now == before) break;
    before = now;
  }
  std::this_thread::sleep_for(1s);
  const auto after = wakeups_and_cpu_ticks(program_);
  ASSERT_GE(before.first, 0);
  EXPECT_EQ(after.first, before.first) << "the program woke up while nothing happened";
  EXPECT_EQ(after.second, before.second) << "the program used CPU while nothing happened";
  EXPECT_EQ(close_program(window), 0);
}

// What a screen whose visual has these channel masks shows for `colour`,
// read back as the probe does: each channel to its nearest level, that
// level scaled back to 0..255 rounding down.
std::uint32_t as_shown(std::uint32_t colour, const Visual& visual) {
  std::uint32_t shown = 0;
  const unsigned long masks[] = {visual.red_mask, visual.green_mask, visual.blue_mask};
  for (int channel = 0; channel < 3; ++channel) {
    const double levels = static_cast<double>(masks[channel] >> std::countr_zero(masks[channel]));
    const double value = (colour >> (8 * channel)) & 0xFF;
    const long level = std::lround(value * levels / 255.0);
    shown |= static_cast<std::uint32_t>(static_cast<double>(level) * 255.0 / levels)
             << (8 * channel);
  }
  return shown;
}

struct Screen {
  const char* name;
  int depth;
  std::vector<std::string> options;
  int scale = 1;  // the desktop's (Xft.dpi 96 * scale)
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class ProgramOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(ProgramOnScreen, ShowsThePictureAsExactlyAsTheScreenCan) {
  const Screen& screen = GetParam();
  ScratchFolder folder;
  std::vector<float> samples = sine(330.0, 0.05, 44100, 8192);
  samples[4096 + 300] = 0.9f;
  const Pixels picture = expected_picture_of(canonical_wav(44100, samples));

  const std::string log_path = (folder.path() / "xvfb.log").string();
  // Room for the window at its scale.
  const std::string size = screen.scale == 1 ? "640x480x" : "1280x1024x";
  XvfbServer server(log_path, size + std::to_string(screen.depth), screen.options);
  Display* display = server.running() ? open_display(server.display(), 10s) : nullptr;
  if (display == nullptr) GTEST_SKIP() << "this Xvfb offers no " << screen.name << " screen";
  if (DefaultDepth(display, DefaultScreen(display)) != screen.depth) {
    XCloseDisplay(display);
    GTEST_SKIP() << "this Xvfb offers no " << screen.name << " screen";
  }
  if (screen.scale > 1) set_xft_dpi(display, std::to_string(96 * screen.scale));
  const pid_t program = spawn(program_command(), {folder.path().string(), server.display(),
                                                  (folder.path() / "out.log").string()});
  const Window window = wait_for_window(display, "tonmira_scope", 30s);
  EXPECT_NE(window, 0u) << "no window on the " << screen.name << " screen";
  if (window != 0) {
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.visual->c_class, TrueColor);
    Pixels expected;
    for (std::uint32_t colour : picture) expected.push_back(as_shown(colour, *attributes.visual));
    const int s = screen.scale;
    EXPECT_TRUE(wait_for_pixels(display, window, width * s, height * s,
                                scale_pixels(expected, width, height, s), 10s))
        << "the " << screen.name << " screen does not show the picture";
    send_close_request(display, window);
  }
  const std::optional<int> status = wait_for_exit(program, 10s);
  if (!status) kill_and_reap(program);
  EXPECT_EQ(status, std::optional<int>(0));
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    TrueColorAndOthers, ProgramOnScreen,
    ::testing::Values(Screen{"16-bit TrueColor", 16, {}}, Screen{"24-bit TrueColor", 24, {}},
                      Screen{"30-bit TrueColor", 30, {}},
                      // Not TrueColor by default; the program picks a TrueColor visual.
                      Screen{"8-bit PseudoColor", 8, {"-cc", "3"}},
                      Screen{"24-bit DirectColor", 24, {"-cc", "5"}},
                      // 16 bits a pixel, and 8 (XPutPixel's way), each pixel a block.
                      Screen{"16-bit TrueColor at scale 2", 16, {}, 2},
                      Screen{"8-bit PseudoColor at scale 2", 8, {"-cc", "3"}, 2}),
    [](const ::testing::TestParamInfo<Screen>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
      return name;
    });

// The names of the files in the folder `inotify` watches that were opened or
// read since the watch began.
std::vector<std::string> files_touched(int inotify) {
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t size = read(inotify, buffer, sizeof buffer);
    if (size <= 0) return names;
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) names.emplace_back(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

TEST(ProgramWithoutDisplay, SaysSoAndExitsWithFailureWithoutOpeningTheRecording) {
  ScratchFolder folder;
  write_file("a.wav", canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  const std::string log = (folder.path() / "out.log").string();
  // Whatever the program opens or reads in its folder shows here: a sweep
  // run before the display check would open the recording.
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(inotify_add_watch(inotify, folder.path().c_str(), IN_OPEN | IN_ACCESS), 0);

  const pid_t program = spawn(program_command(), {folder.path().string(), std::nullopt, log});
  const std::optional<int> status = wait_for_exit(program, 10s);
  if (!status) kill_and_reap(program);
  ASSERT_TRUE(status.has_value()) << "the program did not end without a display";
  EXPECT_NE(*status, 0);
  const std::vector<std::string> touched = files_touched(inotify);
  EXPECT_EQ(std::count(touched.begin(), touched.end(), "a.wav"), 0)
      << "the recording was opened or read without a display";
  // The watch does see an opening of the recording.
  std::ifstream(folder.path() / "a.wav").close();
  const std::vector<std::string> touched_here = files_touched(inotify);
  close(inotify);
  EXPECT_GE(std::count(touched_here.begin(), touched_here.end(), "a.wav"), 1)
      << "the watch missed the test's own opening of the recording";

  std::ifstream output(log);
  std::string first;
  std::string rest;
  std::getline(output, first);
  std::getline(output, rest, '\0');
  EXPECT_NE(first.find("display"), std::string::npos) << first;
  EXPECT_EQ(rest, "");
}

}  // namespace
