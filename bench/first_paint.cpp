// Time from starting the real program to its window showing the finished
// picture, on a private Xvfb server: for one-second recordings at 44100 and
// 192000 Hz, and for the same 44100 Hz file with a rate of 0, which draws
// nothing. Prints the median of several runs and the ratios.
// Usage: first_paint PROGRAM [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "bench_support.h"
#include "headless_picture.h"
#include "window_probe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Pixels headless_picture() {
  make_headless_picture();
  draw_spectrogram();
  return read_picture();
}

// Median milliseconds from spawn to the expected picture, or -1.
double median_first_paint(Display* display, const std::string& server, const std::string& program,
                          const std::filesystem::path& folder, int runs) {
  std::filesystem::current_path(folder);
  const Pixels expected = headless_picture();
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const pid_t child = spawn({program}, {folder.string(), server, "/dev/null"});
    const Window window = wait_for_window(display, "tonmira_scope", 30s);
    const bool shown = window != 0 && wait_for_pixels(display, window, 249, 231, expected, 30s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (window != 0) send_close_request(display, window);
    if (!wait_for_exit(child, 10s)) kill_and_reap(child);
    if (!shown) return -1;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  XvfbServer server("/tmp/tonmira-first-paint-xvfb.log");
  Display* display = server.running() ? open_display(server.display(), 10s) : nullptr;
  if (display == nullptr) {
    std::fprintf(stderr, "could not start Xvfb\n");
    return 1;
  }

  const std::filesystem::path at_44100 = write_recording_folder(44100);
  const std::filesystem::path at_192000 = write_recording_folder(192000);
  const std::filesystem::path nothing = write_recording_folder(44100);
  {
    std::fstream file(nothing / "a.wav", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(24);
    file.write("\0\0\0\0", 4);  // rate 0: no stretch, nothing drawn
  }
  const double base = median_first_paint(display, server.display(), program, nothing, runs);
  const double low = median_first_paint(display, server.display(), program, at_44100, runs);
  const double high = median_first_paint(display, server.display(), program, at_192000, runs);
  std::printf("start to first paint, median of %d runs:\n", runs);
  std::printf("  draws nothing: %7.2f ms\n", base);
  std::printf("  44100 Hz:      %7.2f ms (%.2fx)\n", low, low / base);
  std::printf("  192000 Hz:     %7.2f ms (%.2fx)\n", high, high / base);
  XCloseDisplay(display);
  for (const auto& folder : {at_44100, at_192000, nothing}) std::filesystem::remove_all(folder);
  return base > 0 && low > 0 && high > 0 ? 0 : 1;
}
