#include "window_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

int channel_of(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

XErrorHandler default_error_handler = nullptr;

// The program may destroy its window while we still drive it (a close during
// a burst of exposes): a request to a window that is gone fails nothing by
// itself; what the window showed and how the program ended are checked.
// Every other error is fatal, as by default.
int tolerate_gone_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return default_error_handler(display, error);
}

}  // namespace

XvfbServer::XvfbServer(const std::string& log_path, const std::string& screen,
                       const std::vector<std::string>& options) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    // -noreset: a client connecting while another leaves must not race a reset.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-noreset", "-nolisten",
                                     "tcp",  "-screen",    "0", screen};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the display number once it accepts connections; bounded wait.
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got > 0) number.append(buffer, static_cast<std::size_t>(got));
    if (got == 0) break;  // Xvfb ended
    if (got < 0) pause_briefly();
  }
  close(fds[0]);
  // Appended rather than ":" + substring, which GCC's -O3 flags with a
  // spurious -Wrestrict.
  const std::size_t end = number.find('\n');
  if (end != std::string::npos) display_.assign(1, ':').append(number, 0, end);
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!wait_for_exit(pid_, std::chrono::seconds(5))) kill_and_reap(pid_);
}

pid_t spawn(const std::vector<std::string>& argv, const SpawnOptions& options,
            const std::vector<std::string>& environment) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(126);
  if (options.display && !options.display->empty()) {
    setenv("DISPLAY", options.display->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  for (const std::string& setting : environment) {
    const std::size_t equals = setting.find('=');
    if (equals != std::string::npos) {
      setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
    }
  }
  const int out = open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 || Clock::now() >= deadline) return std::nullopt;
    pause_briefly();
  }
}

void kill_and_reap(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

Display* open_display(const std::string& name, std::chrono::milliseconds timeout) {
  if (default_error_handler == nullptr) {
    default_error_handler = XSetErrorHandler(tolerate_gone_windows);
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Display* display = XOpenDisplay(name.c_str())) return display;
    if (Clock::now() >= deadline) return nullptr;
    pause_briefly();
  }
}

Window wait_for_window(Display* display, const std::string& name, std::chrono::milliseconds timeout,
                       std::chrono::microseconds poll) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* window_name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &window_name) && window_name != nullptr &&
            name == window_name && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        if (window_name != nullptr) XFree(window_name);
      }
      if (children != nullptr) XFree(children);
    }
    if (found != 0 || Clock::now() >= deadline) return found;
    std::this_thread::sleep_for(poll);
  }
}

Pixels scale_pixels(const Pixels& picture, int width, int height, int s) {
  Pixels out;
  out.reserve(picture.size() * static_cast<std::size_t>(s) * static_cast<std::size_t>(s));
  for (int y = 0; y < height * s; ++y) {
    for (int x = 0; x < width * s; ++x) {
      out.push_back(picture[static_cast<std::size_t>(y / s) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x / s)]);
    }
  }
  return out;
}

Pixels read_window(Display* display, Window window, int width, int height) {
  Pixels pixels;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return pixels;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  const Visual* visual = attributes.visual;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      pixels.push_back(static_cast<std::uint32_t>(channel_of(pixel, visual->red_mask)) |
                       static_cast<std::uint32_t>(channel_of(pixel, visual->green_mask)) << 8 |
                       static_cast<std::uint32_t>(channel_of(pixel, visual->blue_mask)) << 16);
    }
  }
  XDestroyImage(image);
  return pixels;
}

bool wait_for_pixels(Display* display, Window window, int width, int height, const Pixels& expected,
                     std::chrono::milliseconds timeout, std::chrono::microseconds poll) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (read_window(display, window, width, height) == expected) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

void set_xft_dpi(Display* display, const std::optional<std::string>& dpi) {
  const Window root = DefaultRootWindow(display);
  if (dpi) {
    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t" + *dpi + "\nXft.hinting:\t1\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
  } else {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
  }
  XSync(display, False);
}

void cover_and_uncover(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSetWindowAttributes cover_attributes{};
  cover_attributes.override_redirect = True;
  cover_attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  const Window cover = XCreateWindow(
      display, DefaultRootWindow(display), x, y, static_cast<unsigned>(attributes.width),
      static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &cover_attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XDestroyWindow(display, cover);
  XSync(display, False);
}

void send_exposes(Display* display, Window window, int count) {
  XWindowAttributes attributes{};  // stays zero if the window has gone
  XGetWindowAttributes(display, window, &attributes);
  for (int i = 0; i < count; ++i) {
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = window;
    event.xexpose.width = attributes.width;
    event.xexpose.height = attributes.height;
    event.xexpose.count = count - 1 - i;
    XSendEvent(display, window, False, ExposureMask, &event);
  }
  XFlush(display);
}

CursorLook cursor_at(Display* display, Window window, int x, int y) {
  XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
  XSync(display, False);
  CursorLook look;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return look;
  look = {image->width, image->height, image->xhot, image->yhot, {}};
  for (int i = 0; i < image->width * image->height; ++i)
    look.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  XFree(image);
  return look;
}

std::optional<long> window_pid(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 1 && left == 0) {
    pid = *reinterpret_cast<const long*>(data);  // format 32 comes as longs
  }
  if (data != nullptr) XFree(data);
  return pid;
}

std::optional<std::string> window_client_machine(Display* display, Window window) {
  XTextProperty property{};
  if (!XGetWMClientMachine(display, window, &property)) return std::nullopt;
  std::optional<std::string> host;
  if (property.encoding == XA_STRING && property.format == 8) {
    host.emplace(reinterpret_cast<const char*>(property.value), property.nitems);
  }
  if (property.value != nullptr) XFree(property.value);
  return host;
}

void send_close_request(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

