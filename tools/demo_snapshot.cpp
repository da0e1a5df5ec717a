// Shows the program on a private Xvfb server and saves what its window
// shows as a PNG, then closes it the way a window manager would. For
// machines without a display. The program may come after its launcher
// (qemu-aarch64 PROGRAM, for another processor's build), by full path.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "window_probe.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s [LAUNCHER...] PROGRAM WORKING_DIR OUTPUT.png\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> command(argv + 1, argv + argc - 2);
  const std::string folder = argv[argc - 2];
  const std::string png = argv[argc - 1];
  using namespace std::chrono_literals;

  XvfbServer server(folder + "/xvfb.log");
  if (!server.running()) {
    std::fprintf(stderr, "could not start Xvfb (see %s/xvfb.log)\n", folder.c_str());
    return 1;
  }
  Display* display = open_display(server.display(), 10s);
  const pid_t child = spawn(command, {folder, server.display(), folder + "/tonmira_scope.log"});
  const Window window = display != nullptr ? wait_for_window(display, "tonmira_scope", 60s) : 0;
  if (window == 0) {
    std::fprintf(stderr, "the window did not appear (see %s/tonmira_scope.log)\n", folder.c_str());
    kill_and_reap(child);
    return 1;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  // The first paint can follow the map: wait until two reads agree.
  Pixels shown;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::this_thread::sleep_for(50ms);
    Pixels now = read_window(display, window, attributes.width, attributes.height);
    if (now == shown) break;
    shown = std::move(now);
  }
  const bool saved = write_png(png, attributes.width, attributes.height, shown);
  send_close_request(display, window);
  const std::optional<int> status = wait_for_exit(child, 10s);
  if (!status) kill_and_reap(child);
  XCloseDisplay(display);
  if (!saved) {
    std::fprintf(stderr, "could not write %s\n", png.c_str());
    return 1;
  }
  return status == 0 ? 0 : 1;
}
