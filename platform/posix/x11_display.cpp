// Xlib backend: one display connection, opened when a window is first shown.
#include "x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

Display* display = nullptr;
Atom wm_protocols = 0;
Atom wm_delete_window = 0;
std::vector<WindowObject*> shown;  // windows that have an X window

int report_lost_display(Display*) {
  std::fputs("tonmira_scope: lost the connection to the X display\n", stderr);
  std::_Exit(EXIT_FAILURE);
}

bool connect() {
  if (display != nullptr) return true;
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XSetIOErrorHandler(report_lost_display);
  wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  return true;
}

// One colour channel, 0..255, placed into a visual's channel mask.
unsigned long place_channel(unsigned value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return ((value * max + 127) / 255) << shift;
}

unsigned long to_pixel(const Visual& visual, COLORREF colour) {
  return place_channel(colour & 0xFFu, visual.red_mask) |
         place_channel((colour >> 8) & 0xFFu, visual.green_mask) |
         place_channel((colour >> 16) & 0xFFu, visual.blue_mask);
}

WindowObject* find(::Window x_window) {
  for (WindowObject* window : shown) {
    if (window->x_window == x_window) return window;
  }
  return nullptr;
}

void set_names(::Window x_window, const WindowObject& window) {
  XStoreName(display, x_window, window.title.c_str());
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, x_window, net_wm_name, utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(window.title.data()),
                  static_cast<int>(window.title.size()));
  XClassHint hint;
  std::vector<char> name(window.class_name.begin(), window.class_name.end());
  name.push_back('\0');
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, x_window, &hint);
  Atom protocols[] = {wm_delete_window};
  XSetWMProtocols(display, x_window, protocols, 1);
}

}  // namespace

bool x11_show(WindowObject& window) {
  if (!connect()) return false;
  if (window.x_window == 0) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // No background: the server must not clear exposed areas, the program paints them.
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    const auto width = static_cast<unsigned>(window.client.right > 0 ? window.client.right : 1);
    const auto height = static_cast<unsigned>(window.client.bottom > 0 ? window.client.bottom : 1);
    const ::Window x_window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                      DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                      CWBackPixmap | CWEventMask, &attributes);
    set_names(x_window, window);
    window.x_window = x_window;
    shown.push_back(&window);
  }
  XMapWindow(display, window.x_window);
  XFlush(display);
  return true;
}

void x11_destroy(WindowObject& window) {
  if (display == nullptr || window.x_window == 0) return;
  XDestroyWindow(display, window.x_window);
  XFlush(display);
}

void x11_flush() {
  if (display != nullptr) XFlush(display);
}

// Loading the arrow goes through the cursor theme machinery (a library
// loaded at run time, a search of theme folders): done once the first
// picture is on its way, it does not delay it.
void x11_define_arrow_cursor(WindowObject& window) {
  if (display == nullptr || window.x_window == 0 || window.has_arrow_cursor) return;
  static const Cursor arrow = XCreateFontCursor(display, XC_left_ptr);
  XDefineCursor(display, window.x_window, arrow);
  XFlush(display);
  window.has_arrow_cursor = true;
}

bool x11_connected() { return display != nullptr; }

bool x11_next_event(bool wait, WindowEvent& event) {
  if (display == nullptr) return false;
  if (!wait && XPending(display) == 0) return false;
  XEvent x_event;
  XNextEvent(display, &x_event);
  event = WindowEvent{};
  if (x_event.type == Expose) {
    event = {WindowEvent::Kind::expose, find(x_event.xexpose.window)};
  } else if (x_event.type == ClientMessage && x_event.xclient.message_type == wm_protocols &&
             static_cast<Atom>(x_event.xclient.data.l[0]) == wm_delete_window) {
    event = {WindowEvent::Kind::close_request, find(x_event.xclient.window)};
  }
  return true;
}

void present_pixels(WindowObject& window, const Bitmap& source, int src_x, int src_y, int dst_x,
                    int dst_y, int width, int height) {
  if (display == nullptr || window.x_window == 0 || window.destroyed) return;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  XImage* image =
      XCreateImage(display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                   0, nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return;
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line),
                                               static_cast<std::size_t>(height)));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  for (int y = 0; y < height; ++y) {
    const COLORREF* row = source.pixels.data() + static_cast<std::size_t>(src_y + y) * source.width;
    for (int x = 0; x < width; ++x) XPutPixel(image, x, y, to_pixel(*visual, row[src_x + x]));
  }
  XPutImage(display, window.x_window, DefaultGC(display, screen), image, 0, 0, dst_x, dst_y,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
  XDestroyImage(image);  // frees the pixel buffer too
}
