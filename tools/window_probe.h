// Drives the real program from outside, as a user and a window manager
// would: a private Xvfb server, child processes, and Xlib reads of what a
// window shows. Used by the end-to-end test and the demo snapshot.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "png_file.h"


// An Xvfb server on a free display, stopped when the object goes. `screen`
// is Xvfb's WIDTHxHEIGHTxDEPTH; `options` go after it (e.g. "-cc", "3" for
// a PseudoColor default visual).
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& log_path, const std::string& screen = "640x480x24",
                      const std::vector<std::string>& options = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }  // e.g. ":1"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct SpawnOptions {
  std::string working_dir;
  std::optional<std::string> display;     // DISPLAY for the child; unset when empty
  std::string output_path = "/dev/null";  // stdout and stderr
};

// `environment` holds NAME=value settings added for the child.
pid_t spawn(const std::vector<std::string>& argv, const SpawnOptions& options,
            const std::vector<std::string>& environment = {});

// The child's exit status, or nothing if it has not ended within `timeout`
// (a status of 128 + n means it died of signal n).
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);

void kill_and_reap(pid_t pid);

// Connects, retrying until the timeout. From then on a request to a window
// that no longer exists is not fatal; other X errors still are.
Display* open_display(const std::string& name, std::chrono::milliseconds timeout);

// The first viewable top-level window with this exact name, or 0 on timeout.
// Looks again every `poll` until then.
Window wait_for_window(Display* display, const std::string& name, std::chrono::milliseconds timeout,
                       std::chrono::microseconds poll = std::chrono::milliseconds(10));

// What the window shows in its top-left width x height pixels, each channel
// scaled to 0..255 from the levels of the window's visual.
Pixels read_window(Display* display, Window window, int width, int height);

// A width x height picture shown at scale s: each pixel an s x s block.
Pixels scale_pixels(const Pixels& picture, int width, int height, int s);

// Polls until the window shows `expected` (true) or the timeout passes.
bool wait_for_pixels(Display* display, Window window, int width, int height, const Pixels& expected,
                     std::chrono::milliseconds timeout,
                     std::chrono::microseconds poll = std::chrono::milliseconds(10));

// The desktop's Xft.dpi as xrdb sets it: the RESOURCE_MANAGER string on the
// root window, among other resources, which programs read when they
// connect; without `dpi`, no resources at all.
void set_xft_dpi(Display* display, const std::optional<std::string>& dpi);

// Maps a black window over `window`, then removes it, leaving the exposed
// area to the program.
void cover_and_uncover(Display* display, Window window);

// Sends `count` synthetic Expose events for the whole window, as fast as
// the connection takes them.
void send_exposes(Display* display, Window window, int count);

// The cursor the server shows with the pointer at (x, y) in `window`, which
// this moves the pointer to: its size, hot spot and ARGB pixels, row by row.
struct CursorLook {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const CursorLook&) const = default;
};
CursorLook cursor_at(Display* display, Window window, int x, int y);

// The process a window's _NET_WM_PID names (CARDINAL, 32 bits), if it has one.
std::optional<long> window_pid(Display* display, Window window);

// The host a window's WM_CLIENT_MACHINE names, if it has one as a STRING.
std::optional<std::string> window_client_machine(Display* display, Window window);

// The close request a window manager sends (WM_PROTOCOLS / WM_DELETE_WINDOW).
void send_close_request(Display* display, Window window);

