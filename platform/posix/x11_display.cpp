// Xlib backend: one display connection, opened by the process entry (or
// when a window is first shown), and one TrueColor visual for every window.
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

// Lookup tables from a COLORREF channel (0..255) to its bits in a pixel of
// the visual, rounded to the nearest level the channel can show.
using ChannelTable = std::array<unsigned long, 256>;
struct PixelFormat {
  ChannelTable red{}, green{}, blue{};
  unsigned long pixel(COLORREF c) const {
    return red[c & 0xFFu] | green[(c >> 8) & 0xFFu] | blue[(c >> 16) & 0xFFu];
  }
};

Display* display = nullptr;
const char* connect_problem = nullptr;
Visual* visual = nullptr;
int depth = 0;
Colormap colormap = 0;
PixelFormat format;

// Atoms, interned together in one round trip.
Atom wm_protocols = 0;
Atom wm_delete_window = 0;
Atom net_wm_name = 0;
Atom utf8_string = 0;

ChannelTable channel_table(unsigned long mask) {
  ChannelTable table{};
  if (mask == 0) return table;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  for (unsigned long value = 0; value < 256; ++value)
    table[value] = ((value * max + 127) / 255) << shift;
  return table;
}

int report_lost_display(Display*) {
  std::fputs("tonmira_scope: lost the connection to the X display\n", stderr);
  std::_Exit(EXIT_FAILURE);
}

// Another client may destroy our window while requests to it are on their
// way; they fail, and the DestroyNotify already queued ends the window. Our
// requests name only our windows and our pixmap, so these are the only
// errors they can meet that way. Any other error is fatal, as by default.
XErrorHandler default_error_handler = nullptr;
int ignore_requests_to_gone_windows(Display* d, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return default_error_handler(d, error);
}

// The default visual when it is TrueColor; else a TrueColor visual of the
// screen (of the default depth if offered, else 24 bits deep, else the
// deepest) with its own colormap.
bool choose_visual() {
  const int screen = DefaultScreen(display);
  if (DefaultVisual(display, screen)->c_class == TrueColor) {
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    colormap = DefaultColormap(display, screen);
    return true;
  }
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* offered =
      XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
  const XVisualInfo* best = nullptr;
  const int default_depth = DefaultDepth(display, screen);
  const auto preference = [default_depth](int d) {
    return d == default_depth ? 2000 : d == 24 ? 1000 : d;
  };
  for (int i = 0; i < count; ++i) {
    if (best == nullptr || preference(offered[i].depth) > preference(best->depth))
      best = &offered[i];
  }
  if (best != nullptr) {
    visual = best->visual;
    depth = best->depth;
    colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
  }
  if (offered != nullptr) XFree(offered);
  return best != nullptr;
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

// The last bitmap sent to the server, as a pixmap in the window's format:
// every paint of an unchanged bitmap is then a copy within the server.
struct Upload {
  const Bitmap* bitmap = nullptr;
  std::uint64_t version = 0;
  Pixmap pixmap = 0;
  GC gc = nullptr;
};
Upload upload;

template <typename Word>
void convert_rows(const Bitmap& bitmap, char* data, int bytes_per_line) {
  for (int y = 0; y < bitmap.height; ++y) {
    const COLORREF* in = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
    auto* out = reinterpret_cast<Word*>(data + static_cast<std::ptrdiff_t>(y) * bytes_per_line);
    for (int x = 0; x < bitmap.width; ++x) out[x] = static_cast<Word>(format.pixel(in[x]));
  }
}

// Converts the whole bitmap to the visual's pixels and puts it into a pixmap.
bool send_bitmap(const Bitmap& bitmap, ::Window window) {
  const auto width = static_cast<unsigned>(bitmap.width);
  const auto height = static_cast<unsigned>(bitmap.height);
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               width, height, 32, 0);
  if (image == nullptr) return false;
  // Whole words are written in this machine's byte order; Xlib swaps them
  // for a server that differs.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * height);
  image->data = data.data();
  if (image->bits_per_pixel == 32) {
    convert_rows<std::uint32_t>(bitmap, image->data, image->bytes_per_line);
  } else if (image->bits_per_pixel == 16) {
    convert_rows<std::uint16_t>(bitmap, image->data, image->bytes_per_line);
  } else {
    for (int y = 0; y < bitmap.height; ++y) {
      const COLORREF* in = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
      for (int x = 0; x < bitmap.width; ++x) XPutPixel(image, x, y, format.pixel(in[x]));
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

const char* x11_connect() {
  if (display != nullptr || connect_problem != nullptr) return connect_problem;
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    connect_problem = "cannot open the X display (is DISPLAY set?)";
    return connect_problem;
  }
  XSetIOErrorHandler(report_lost_display);
  default_error_handler = XSetErrorHandler(ignore_requests_to_gone_windows);
  if (!choose_visual()) {
    XCloseDisplay(display);
    display = nullptr;
    connect_problem = "the X display offers no TrueColor visual";
    return connect_problem;
  }
  format = {channel_table(visual->red_mask), channel_table(visual->green_mask),
            channel_table(visual->blue_mask)};
  char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                   const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("UTF8_STRING")};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
  wm_protocols = atoms[0];
  wm_delete_window = atoms[1];
  net_wm_name = atoms[2];
  utf8_string = atoms[3];
  return nullptr;
}

bool x11_show(WindowObject& window) {
  if (x11_connect() != nullptr) return false;
  if (window.x_window == 0) {
    XSetWindowAttributes attributes{};
    // No background: the server must not clear exposed areas, the program paints them.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    const auto width = static_cast<unsigned>(window.client.right > 0 ? window.client.right : 1);
    const auto height = static_cast<unsigned>(window.client.bottom > 0 ? window.client.bottom : 1);
    const ::Window x_window = XCreateWindow(
        display, DefaultRootWindow(display), 0, 0, width, height, 0, depth, InputOutput, visual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    set_names(x_window, window);
    window.x_window = x_window;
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

bool x11_connected() { return display != nullptr; }

// Loading the arrow goes through the cursor theme machinery (a library
// loaded at run time, a search of theme folders): done once the first
// picture is on its way, it does not delay it.
void x11_define_arrow_cursor(WindowObject& window) {
  if (display == nullptr || !is_shown(window) || window.has_arrow_cursor) return;
  static const Cursor arrow = XCreateFontCursor(display, XC_left_ptr);
  XDefineCursor(display, window.x_window, arrow);
  XFlush(display);
  window.has_arrow_cursor = true;
}

bool x11_next_event(bool wait, WindowEvent& event) {
  if (display == nullptr) return false;
  if (!wait && XPending(display) == 0) return false;
  XEvent x_event;
  XNextEvent(display, &x_event);
  using Kind = WindowEvent::Kind;
  switch (x_event.type) {
    case Expose: event = {Kind::expose, x_event.xexpose.window}; break;
    case MapNotify: event = {Kind::mapped, x_event.xmap.window}; break;
    case UnmapNotify: event = {Kind::unmapped, x_event.xunmap.window}; break;
    case DestroyNotify: event = {Kind::destroyed, x_event.xdestroywindow.window}; break;
    case ClientMessage: {
      const bool close = x_event.xclient.message_type == wm_protocols &&
                         static_cast<Atom>(x_event.xclient.data.l[0]) == wm_delete_window;
      event = {close ? Kind::close_request : Kind::none, x_event.xclient.window};
      break;
    }
    default: event = {};
  }
  return true;
}

void present_pixels(WindowObject& window, const Bitmap& source, int src_x, int src_y, int dst_x,
                    int dst_y, int width, int height) {
  if (display == nullptr || !is_shown(window)) return;
  if ((upload.bitmap != &source || upload.version != source.version) &&
      !send_bitmap(source, window.x_window)) {
    return;
  }
  XCopyArea(display, upload.pixmap, window.x_window, upload.gc, src_x, src_y,
            static_cast<unsigned>(width), static_cast<unsigned>(height), dst_x, dst_y);
}
