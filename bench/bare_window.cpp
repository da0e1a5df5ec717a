// The least an Xlib program does to show a prepared picture: connect,
// create the window, name it, take part in WM_DELETE_WINDOW, map it and put
// the image on each Expose burst. The floor the first-paint benchmark
// measures the program against. Expects a TrueColor default visual with 8
// bits per channel and 32 bits per pixel (as the benchmark's Xvfb has).
// Usage: bare_window [SCALE]: the picture SCALE times as wide and high, as
// the program shows it on a desktop of that scale.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "bare_picture.h"

namespace {

unsigned long place(unsigned value, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && ((mask >> shift) & 1u) == 0) ++shift;
  return static_cast<unsigned long>(value) << shift;
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const int width = picture_width * scale;
  const int height = picture_height * scale;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, DefaultDepth(display, screen), InputOutput,
                    visual, CWBackPixmap | CWEventMask, &attributes);
  XStoreName(display, window, bare_window_name);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  XMapWindow(display, window);

  auto* pixels = static_cast<std::uint32_t*>(
      std::malloc(sizeof(std::uint32_t) * static_cast<std::size_t>(width) * height));
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < picture_width; ++x) {
      const std::uint32_t colour = bare_picture_colour(x, y / scale);
      const auto pixel = static_cast<std::uint32_t>(
          place(colour & 0xFF, visual->red_mask) | place((colour >> 8) & 0xFF, visual->green_mask) |
          place((colour >> 16) & 0xFF, visual->blue_mask));
      std::fill_n(row + x * scale, scale, pixel);  // each pixel a scale x scale block
    }
  }
  XImage* image = XCreateImage(display, visual, DefaultDepth(display, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, 0);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0,
                static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else if (event.type == ClientMessage &&
               static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
      return 0;  // the process's end frees the window, the image and the connection
    }
  }
}
