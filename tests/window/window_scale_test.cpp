// The real program on desktops that ask programs to scale themselves: the
// Xft.dpi resource on the root window (set as xrdb sets it) and GDK_SCALE
// decide the scale, the screen caps it, and the window shows each pixel of
// the 249 x 231 picture as a scale x scale block.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "window_size.h"

namespace {

using namespace std::chrono_literals;

// Wide enough for every scale up to 4: 4 * 265 x 4 * 270 fits, 5 * 270 does not.
constexpr char large_screen[] = "1920x1200x24";

Bytes recording() {
  std::vector<float> samples = sine(330.0, 0.05, 44100, 8192);
  samples[4096 + 300] = 0.9f;
  return canonical_wav(44100, samples);
}

// A private server with the desktop's settings, and on it the program's
// window, started in the working folder.
class ScaledProgram {
 public:
  ScaledProgram(const std::optional<std::string>& xft_dpi, const char* gdk_scale,
                const std::string& screen)
      : server_(log_path_, screen) {
    if (gdk_scale != nullptr) {
      setenv("GDK_SCALE", gdk_scale, 1);
    } else {
      unsetenv("GDK_SCALE");
    }
    display_ = server_.running() ? open_display(server_.display(), 10s) : nullptr;
    if (display_ == nullptr) return;
    set_xft_dpi(display_, xft_dpi);
    program_ = spawn(program_command(),
                     {folder_.string(), server_.display(), (folder_ / "out.log").string()});
    window_ = wait_for_window(display_, "tonmira_scope", 30s);
  }

  ~ScaledProgram() {
    unsetenv("GDK_SCALE");
    if (program_ > 0 && !wait_for_exit(program_, 0ms)) kill_and_reap(program_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  ScaledProgram(const ScaledProgram&) = delete;
  ScaledProgram& operator=(const ScaledProgram&) = delete;

  Display* display() const { return display_; }
  Window window() const { return window_; }

  // The window's size, width and height.
  std::pair<int, int> size() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    return {attributes.width, attributes.height};
  }

  bool shows(const Pixels& picture, int s) const {
    return wait_for_pixels(display_, window_, picture_width * s, picture_height * s,
                           scale_pixels(picture, picture_width, picture_height, s), 10s);
  }

  // Asks the window to close as a window manager would; the exit status, or -1.
  int close() {
    send_close_request(display_, window_);
    const std::optional<int> status = wait_for_exit(program_, 10s);
    if (status) program_ = -1;
    return status.value_or(-1);
  }

 private:
  std::filesystem::path folder_ = std::filesystem::current_path();
  std::string log_path_ = (folder_ / "xvfb.log").string();
  XvfbServer server_;
  Display* display_ = nullptr;
  pid_t program_ = -1;
  Window window_ = 0;
};

struct ScaleCase {
  const char* name;
  std::optional<std::string> xft_dpi;  // none: no resource at all
  const char* gdk_scale;               // null: unset
  const char* screen;
  int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ProgramAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ProgramAtScale, ShowsEachPixelAsABlockAndClosesCleanly) {
  const ScaleCase& c = GetParam();
  ScratchFolder folder;
  const Pixels expected = expected_picture_of(recording());
  ScaledProgram program(c.xft_dpi, c.gdk_scale, c.screen);
  ASSERT_NE(program.display(), nullptr) << "Xvfb did not start";
  ASSERT_NE(program.window(), 0u) << "no window named tonmira_scope appeared";
  EXPECT_EQ(program.size(), std::make_pair(picture_width * c.scale, picture_height * c.scale));
  EXPECT_TRUE(program.shows(expected, c.scale));
  EXPECT_EQ(program.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    XftDpiAndGdkScale, ProgramAtScale,
    ::testing::Values(ScaleCase{"no resource", std::nullopt, nullptr, large_screen, 1},
                      ScaleCase{"96", "96", nullptr, large_screen, 1},
                      ScaleCase{"120", "120", nullptr, large_screen, 1},
                      ScaleCase{"144", "144", nullptr, large_screen, 2},
                      ScaleCase{"192", "192", nullptr, large_screen, 2},
                      ScaleCase{"288", "288", nullptr, large_screen, 3},
                      ScaleCase{"GDK_SCALE 2 with 96", "96", "2", large_screen, 2},
                      ScaleCase{"abc", "abc", nullptr, large_screen, 1},
                      ScaleCase{"0", "0", nullptr, large_screen, 1},
                      ScaleCase{"-5", "-5", nullptr, large_screen, 1},
                      ScaleCase{"1e9, the largest that fits", "1e9", nullptr, large_screen, 4},
                      ScaleCase{"288 on a 1024 x 768 screen", "288", nullptr, "1024x768x24", 2}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
      return name;
    });

TEST(ProgramAtScaleTwo, ShowsTheWhitePictureOfAMissingRecording) {
  ScratchFolder folder;
  ScaledProgram program("192", nullptr, large_screen);
  ASSERT_NE(program.window(), 0u);
  EXPECT_EQ(program.size(), std::make_pair(2 * picture_width, 2 * picture_height));
  EXPECT_TRUE(program.shows(Pixels(picture_width * picture_height, white), 2));
  EXPECT_EQ(program.close(), 0);
}

TEST(ProgramAtScaleTwo, RepaintsTheStoredPictureAfterBeingCoveredAndResized) {
  ScratchFolder folder;
  const Pixels expected = expected_picture_of(recording());
  ScaledProgram program("192", nullptr, large_screen);
  ASSERT_NE(program.window(), 0u);
  ASSERT_TRUE(program.shows(expected, 2));
  // Without the file a recomputed picture would differ: repaints must copy
  // the stored one.
  std::filesystem::remove("a.wav");
  for (int round = 0; round < 2; ++round) {
    cover_and_uncover(program.display(), program.window());
    ASSERT_TRUE(program.shows(expected, 2)) << "round " << round;
  }
  // Larger than the picture: its area still shows exactly the picture.
  XResizeWindow(program.display(), program.window(), 700, 600);
  XSync(program.display(), False);
  cover_and_uncover(program.display(), program.window());
  EXPECT_TRUE(program.shows(expected, 2));
  EXPECT_EQ(program.close(), 0);
}

// Exposes of rectangles that start and end inside blocks: the program is
// asked to paint the picture's pixels whose blocks they touch, and the
// layer shows those blocks whole.
TEST(ProgramAtScales, APartialExposeRepaintsEveryBlockItTouches) {
  struct Rectangle {
    int x, y, width, height;
  };
  for (const int s : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    ScratchFolder folder;
    const Pixels expected = expected_picture_of(recording());
    ScaledProgram program(std::to_string(96 * s), nullptr, large_screen);
    ASSERT_NE(program.window(), 0u);
    ASSERT_TRUE(program.shows(expected, s));
    Display* display = program.display();
    // Inside blocks at both ends, one pixel, and one reaching the bottom-right corner.
    const Rectangle rectangles[] = {{3, 5, 7, 7},
                                    {101, 77, 151, 203},
                                    {1, 0, 1, 1},
                                    {picture_width * s - 5, picture_height * s - 4, 5, 4}};
    for (const Rectangle& r : rectangles) {
      SCOPED_TRACE(std::to_string(r.x) + ", " + std::to_string(r.y));
      GC gc = XCreateGC(display, program.window(), 0, nullptr);
      XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
      XFillRectangle(display, program.window(), gc, r.x, r.y, static_cast<unsigned>(r.width),
                     static_cast<unsigned>(r.height));
      XFreeGC(display, gc);
      XEvent event{};
      event.xexpose.type = Expose;
      event.xexpose.window = program.window();
      event.xexpose.x = r.x;
      event.xexpose.y = r.y;
      event.xexpose.width = r.width;
      event.xexpose.height = r.height;
      XSendEvent(display, program.window(), False, ExposureMask, &event);
      XFlush(display);
      EXPECT_TRUE(program.shows(expected, s));
    }
    EXPECT_EQ(program.close(), 0);
  }
}

}  // namespace
