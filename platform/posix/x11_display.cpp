// Xlib backend: one display connection, opened when a window is first shown.
#include "x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

Display* display = nullptr;
// Atoms, interned together in one round trip.
Atom wm_protocols = 0;
Atom wm_delete_window = 0;
Atom net_wm_name = 0;
Atom utf8_string = 0;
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
  char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                   const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("UTF8_STRING")};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
  wm_protocols = atoms[0];
  wm_delete_window = atoms[1];
  net_wm_name = atoms[2];
  utf8_string = atoms[3];
  return true;
}

WindowObject* find(::Window x_window) {
  for (WindowObject* window : shown) {
    if (window->x_window == x_window) return window;
  }
  return nullptr;
}

void set_names(::Window x_window, const WindowObject& window) {
  XStoreName(display, x_window, window.title.c_str());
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

namespace {

// The last bitmap sent to the server, as a pixmap in the window's format:
// every paint of an unchanged bitmap is then a copy within the server.
struct Upload {
  const Bitmap* bitmap = nullptr;
  std::uint64_t version = 0;
  Pixmap pixmap = 0;
  GC gc = nullptr;
};
Upload upload;

// Lookup tables from a COLORREF channel (0..255) to its bits in a pixel of
// the visual, rounded to the nearest level the channel can show.
struct PixelFormat {
  std::array<unsigned long, 256> red{}, green{}, blue{};
};

std::array<unsigned long, 256> channel_table(unsigned long mask) {
  std::array<unsigned long, 256> table{};
  if (mask == 0) return table;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const unsigned long max = mask >> shift;
  for (unsigned value = 0; value < 256; ++value) table[value] = ((value * max + 127) / 255) << shift;
  return table;
}

const PixelFormat& pixel_format(const Visual& visual) {
  static const PixelFormat format{channel_table(visual.red_mask), channel_table(visual.green_mask),
                                  channel_table(visual.blue_mask)};
  return format;
}

template <typename Word>
void convert_rows(const Bitmap& bitmap, const PixelFormat& format, char* data, int bytes_per_line) {
  for (int y = 0; y < bitmap.height; ++y) {
    const COLORREF* in = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
    auto* out = reinterpret_cast<Word*>(data + static_cast<std::ptrdiff_t>(y) * bytes_per_line);
    for (int x = 0; x < bitmap.width; ++x) {
      const COLORREF c = in[x];
      out[x] = static_cast<Word>(format.red[c & 0xFFu] | format.green[(c >> 8) & 0xFFu] |
                                 format.blue[(c >> 16) & 0xFFu]);
    }
  }
}

// Converts the whole bitmap to the visual's pixels and puts it into a pixmap.
bool send_bitmap(const Bitmap& bitmap, ::Window window) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const auto width = static_cast<unsigned>(bitmap.width);
  const auto height = static_cast<unsigned>(bitmap.height);
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               width, height, 32, 0);
  if (image == nullptr) return false;
  // Our words are written in this machine's byte order; Xlib swaps them for
  // a server that differs.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * height);
  image->data = data.data();
  const PixelFormat& format = pixel_format(*visual);
  if (image->bits_per_pixel == 32) {
    convert_rows<std::uint32_t>(bitmap, format, image->data, image->bytes_per_line);
  } else if (image->bits_per_pixel == 16) {
    convert_rows<std::uint16_t>(bitmap, format, image->data, image->bytes_per_line);
  } else {
    for (int y = 0; y < bitmap.height; ++y) {
      for (int x = 0; x < bitmap.width; ++x) {
        const COLORREF c = bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
        XPutPixel(image, x, y,
                  format.red[c & 0xFFu] | format.green[(c >> 8) & 0xFFu] |
                      format.blue[(c >> 16) & 0xFFu]);
      }
    }
  }

  if (upload.pixmap != 0) XFreePixmap(display, upload.pixmap);
  upload.pixmap = XCreatePixmap(display, window, width, height, static_cast<unsigned>(depth));
  if (upload.gc == nullptr) {
    XGCValues values{};
    values.graphics_exposures = False;  // copies from a pixmap need no NoExpose events
    upload.gc = XCreateGC(display, upload.pixmap, GCGraphicsExposures, &values);
  }
  XPutImage(display, upload.pixmap, upload.gc, image, 0, 0, 0, 0, width, height);
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  upload.bitmap = &bitmap;
  upload.version = bitmap.version;
  return true;
}

}  // namespace

void present_pixels(WindowObject& window, const Bitmap& source, int src_x, int src_y, int dst_x,
                    int dst_y, int width, int height) {
  if (display == nullptr || window.x_window == 0 || window.destroyed) return;
  if ((upload.bitmap != &source || upload.version != source.version) &&
      !send_bitmap(source, window.x_window)) {
    return;
  }
  XCopyArea(display, upload.pixmap, window.x_window, upload.gc, src_x, src_y,
            static_cast<unsigned>(width), static_cast<unsigned>(height), dst_x, dst_y);
}
