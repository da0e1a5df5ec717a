#include "program_start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "analysis.h"
#include "headless_picture.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

BenchServer::BenchServer(const std::string& log_path, const std::string& screen)
    : server_(log_path, screen) {
  display_ = server_.running() ? open_display(server_.display(), 10s) : nullptr;
  if (display_ == nullptr)
    std::fprintf(stderr, "could not start Xvfb (see %s)\n", log_path.c_str());
}

BenchServer::~BenchServer() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

double time_to_picture(const BenchServer& server, const ProgramStart& start,
                       const std::function<void(pid_t)>& while_shown) {
  Display* display = server.display();
  std::vector<std::string> command{start.program};
  command.insert(command.end(), start.arguments.begin(), start.arguments.end());
  const auto started = Clock::now();
  const pid_t child = spawn(command, {start.folder.string(), server.name(), "/dev/null"});
  const Window window = wait_for_window(display, start.window_name, start.timeout, start.poll);
  const bool shown = window != 0 && wait_for_pixels(display, window, start.width, start.height,
                                                    *start.expected, start.timeout, start.poll);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  if (while_shown) while_shown(child);
  if (window != 0) send_close_request(display, window);
  if (!wait_for_exit(child, 10s)) kill_and_reap(child);
  // The server may take the window away a little after the process ends;
  // the next run must not find this one under the same name.
  XWindowAttributes attributes;
  while (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0) {
    std::this_thread::sleep_for(1ms);
  }
  return shown ? ms : -1;
}

Pixels headless_picture_of(const std::filesystem::path& folder) {
  std::filesystem::current_path(folder);
  make_headless_picture();
  draw_spectrogram();
  return read_picture();
}

std::string program_argument(const char* argument) {
  return std::filesystem::absolute(argument).string();
}

int runs_argument(int argc, char** argv, int index, int fallback) {
  return index < argc ? std::max(1, std::atoi(argv[index])) : fallback;
}
