// Time from starting a program to its window showing the expected picture,
// on one private Xvfb server, polled from this process as another client.
// The program runs on no recording, a 44100 Hz and a 192000 Hz one-second
// recording, interleaved run by run with the bare Xlib window, and each
// median is reported with its ratio over the bare window's. Further
// programs (say, the build before a change) join the same interleaving.
// With --scale S, each case also runs on a desktop of scale S (Xft.dpi
// 96 S on the root window), against the bare window showing its picture S
// times as large, in the same interleaving; each ratio at S is also given
// over the same case's ratio at 1.
// Usage: first_paint [--scale S] BARE_WINDOW RUNS PROGRAM [PROGRAM...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bare_picture.h"
#include "bench_support.h"
#include "program_start.h"

namespace {

using namespace std::chrono_literals;

struct Case {
  std::string label;
  int scale;
  ProgramStart start;
  std::vector<double> times_ms;
};

Pixels bare_picture() {
  Pixels pixels;
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) pixels.push_back(bare_picture_colour(x, y));
  }
  return pixels;
}

// The desktop's scale as xrdb sets it, for the programs started next; none
// at scale 1.
void set_desktop_scale(Display* display, int scale) {
  set_xft_dpi(display, scale == 1 ? std::nullopt : std::optional(std::to_string(96 * scale)));
}

// Short enough to resolve a few milliseconds, long enough that polling does
// not take the server from the program it measures.
ProgramStart start_of(const std::string& program, const char* window_name,
                      const std::filesystem::path& folder, const Pixels& expected, int scale) {
  return {program, window_name, folder, &expected, picture_width * scale, picture_height * scale,
          30s,     1ms,         {}};
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  if (argc > 2 && std::strcmp(argv[1], "--scale") == 0) {
    scale = std::max(1, std::atoi(argv[2]));
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s [--scale S] BARE_WINDOW RUNS PROGRAM [PROGRAM...]\n", argv[0]);
    return 2;
  }
  const std::string bare = program_argument(argv[1]);
  const int runs = runs_argument(argc, argv, 2, 1);
  std::vector<std::string> programs;
  for (int i = 3; i < argc; ++i) programs.push_back(program_argument(argv[i]));
  // Room for the scaled window: 265 S x 270 S.
  const BenchServer server("/tmp/tonmira-first-paint-xvfb.log",
                           scale == 1 ? "640x480x24" : "1920x1200x24");
  if (server.display() == nullptr) return 1;

  const std::filesystem::path empty = write_recording_folder(44100);
  std::filesystem::remove(empty / "a.wav");
  const std::filesystem::path at_44100 = write_recording_folder(44100);
  const std::filesystem::path at_192000 = write_recording_folder(192000);
  struct Picture {
    const char* label;
    std::filesystem::path folder;
    Pixels pixels;
  };
  const Picture pictures[] = {{"no recording", empty, headless_picture_of(empty)},
                              {"44100 Hz", at_44100, headless_picture_of(at_44100)},
                              {"192000 Hz", at_192000, headless_picture_of(at_192000)}};
  const Pixels bare_pixels = bare_picture();

  // The expected pictures at every scale, kept while the cases point to them.
  std::vector<int> scales{1};
  if (scale > 1) scales.push_back(scale);
  std::vector<Pixels> expected;
  expected.reserve(scales.size() * (1 + std::size(pictures)));
  std::vector<Case> cases;
  for (const int s : scales) {
    const std::string at = scale > 1 ? " at " + std::to_string(s) : "";
    expected.push_back(scale_pixels(bare_pixels, picture_width, picture_height, s));
    cases.push_back(
        {"bare window" + at, s, start_of(bare, bare_window_name, empty, expected.back(), s), {}});
    cases.back().start.arguments = {std::to_string(s)};
    for (const Picture& picture : pictures)
      expected.push_back(scale_pixels(picture.pixels, picture_width, picture_height, s));
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const std::string tag = programs.size() > 1 ? " #" + std::to_string(i + 1) : "";
      for (std::size_t p = 0; p < std::size(pictures); ++p) {
        const Pixels& pixels = expected[expected.size() - std::size(pictures) + p];
        cases.push_back({pictures[p].label + tag + at,
                         s,
                         start_of(programs[i], "tonmira_scope", pictures[p].folder, pixels, s),
                         {}});
      }
    }
  }

  // Each round starts at the next case, so no case always follows another.
  bool failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      Case& c = cases[(i + static_cast<std::size_t>(run)) % cases.size()];
      set_desktop_scale(server.display(), c.scale);
      const double ms = time_to_picture(server, c.start);
      if (ms < 0) {
        std::fprintf(stderr, "%s: the expected picture did not appear\n", c.label.c_str());
        failed = true;
        break;
      }
      c.times_ms.push_back(ms);
    }
  }
  for (const auto& folder : {empty, at_44100, at_192000}) std::filesystem::remove_all(folder);
  if (failed) return 1;

  // Per scale: the bare window first, then the programs' cases.
  const std::size_t per_scale = cases.size() / scales.size();
  std::printf("start to first paint, %d interleaved runs (median, quartiles, ratio of medians",
              runs);
  std::printf(scale > 1 ? "; at %d, that ratio over the same case's at 1):\n" : "):\n", scale);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const double median = quantile(c.times_ms, 0.5);
    const double ratio = median / quantile(cases[i / per_scale * per_scale].times_ms, 0.5);
    std::printf("  %-24s %7.2f ms  [%6.2f .. %6.2f]  %.2fx", c.label.c_str(), median,
                quantile(c.times_ms, 0.25), quantile(c.times_ms, 0.75), ratio);
    if (i >= per_scale && i % per_scale != 0) {
      const std::size_t at_1 = i % per_scale;
      const double ratio_at_1 =
          quantile(cases[at_1].times_ms, 0.5) / quantile(cases[0].times_ms, 0.5);
      std::printf("  %.3fx", ratio / ratio_at_1);
    }
    std::printf("\n");
  }
  return 0;
}
