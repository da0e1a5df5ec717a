// Time from starting a program to its window showing the expected picture,
// on one private Xvfb server, polled from this process as another client.
// The program runs on no recording, a 44100 Hz and a 192000 Hz one-second
// recording, interleaved run by run with the bare Xlib window, and each
// median is reported with its ratio over the bare window's. Further
// programs (say, the build before a change) join the same interleaving.
// Usage: first_paint BARE_WINDOW RUNS PROGRAM [PROGRAM...]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bare_picture.h"
#include "bench_support.h"
#include "program_start.h"

namespace {

using namespace std::chrono_literals;

struct Case {
  std::string label;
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

// Short enough to resolve a few milliseconds, long enough that polling does
// not take the server from the program it measures.
ProgramStart start_of(const std::string& program, const char* window_name,
                      const std::filesystem::path& folder, const Pixels& expected) {
  return {program, window_name, folder, &expected, picture_width, picture_height, 30s, 1ms};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s BARE_WINDOW RUNS PROGRAM [PROGRAM...]\n", argv[0]);
    return 2;
  }
  const std::string bare = program_argument(argv[1]);
  const int runs = runs_argument(argc, argv, 2, 1);
  std::vector<std::string> programs;
  for (int i = 3; i < argc; ++i) programs.push_back(program_argument(argv[i]));
  const BenchServer server("/tmp/tonmira-first-paint-xvfb.log");
  if (server.display() == nullptr) return 1;

  const std::filesystem::path empty = write_recording_folder(44100);
  std::filesystem::remove(empty / "a.wav");
  const std::filesystem::path at_44100 = write_recording_folder(44100);
  const std::filesystem::path at_192000 = write_recording_folder(192000);
  const Pixels bare_pixels = bare_picture();
  const Pixels empty_picture = headless_picture_of(empty);
  const Pixels picture_44100 = headless_picture_of(at_44100);
  const Pixels picture_192000 = headless_picture_of(at_192000);
  std::vector<Case> cases;
  cases.push_back({"bare window", start_of(bare, bare_window_name, empty, bare_pixels), {}});
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const std::string& program = programs[i];
    const std::string tag = programs.size() > 1 ? " #" + std::to_string(i + 1) : "";
    cases.push_back(
        {"no recording" + tag, start_of(program, "tonmira_scope", empty, empty_picture), {}});
    cases.push_back(
        {"44100 Hz" + tag, start_of(program, "tonmira_scope", at_44100, picture_44100), {}});
    cases.push_back(
        {"192000 Hz" + tag, start_of(program, "tonmira_scope", at_192000, picture_192000), {}});
  }

  // Each round starts at the next case, so no case always follows another.
  bool failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      Case& c = cases[(i + static_cast<std::size_t>(run)) % cases.size()];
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

  const double floor_ms = quantile(cases[0].times_ms, 0.5);
  std::printf("start to first paint, %d interleaved runs (median, quartiles, ratio of medians):\n",
              runs);
  for (const Case& c : cases) {
    std::printf("  %-16s %7.2f ms  [%6.2f .. %6.2f]  %.2fx\n", c.label.c_str(),
                quantile(c.times_ms, 0.5), quantile(c.times_ms, 0.25), quantile(c.times_ms, 0.75),
                quantile(c.times_ms, 0.5) / floor_ms);
  }
  return 0;
}
