// What the start-up benchmarks share: a private Xvfb server they watch as
// another client, and one start of a program timed from spawn until its
// window shows an expected picture.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "window_probe.h"

// A private Xvfb server and this process's connection to it. Says on stderr
// when either fails; display() is then null.
class BenchServer {
 public:
  explicit BenchServer(const std::string& log_path, const std::string& screen = "640x480x24");
  ~BenchServer();
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;
  Display* display() const { return display_; }
  const std::string& name() const { return server_.display(); }  // e.g. ":1"

 private:
  XvfbServer server_;
  Display* display_ = nullptr;
};

struct ProgramStart {
  std::string program;  // an absolute path: the child starts in `folder`
  std::string window_name;
  std::filesystem::path folder;
  // The picture the window must show in its top-left corner.
  const Pixels* expected = nullptr;
  int width = 0;
  int height = 0;
  std::chrono::milliseconds timeout{30000};  // for the window, then for the picture
  std::chrono::microseconds poll{1000};
  std::vector<std::string> arguments{};
};

// Milliseconds from spawn to the window showing the expected picture, or a
// negative value when it did not within the timeouts. `while_shown` is given
// the child's pid while its window still shows, before the window is asked
// to close; the child has ended and its window has gone when this returns.
double time_to_picture(const BenchServer& server, const ProgramStart& start,
                       const std::function<void(pid_t)>& while_shown = {});

// The picture the program draws without a display of `folder`/a.wav, which
// becomes the working directory.
Pixels headless_picture_of(const std::filesystem::path& folder);

// A program named on the command line, as an absolute path (read before the
// working directory changes).
std::string program_argument(const char* argument);

// A count of runs given on the command line, at least 1; `fallback` when absent.
int runs_argument(int argc, char** argv, int index, int fallback);
