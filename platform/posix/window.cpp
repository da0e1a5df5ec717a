// Windows over Xlib: windows and the message queue, on the one display
// connection they share (display_connection.cpp). Messages come in Windows'
// order: posted messages first, then the quit message, and WM_PAINT only
// when nothing else is pending. What a paint copies to the window's DC is
// kept there until the paint ends; EndPaint then has it converted to the
// screen's pixels, a band of rows at a time (x_visual.cpp), and sends each
// band.
// On a desktop that asks programs to scale themselves, the program still
// sees a 96-DPI desktop: its client area and every copy are in its own
// pixels, and the X window shows each of them as a scale x scale block.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_scale.h"
#include "display_connection.h"
#include "gdi_objects.h"
#include "utf8.h"
#include "window_classes.h"
#include "window_frame.h"
#include "x_connection.h"
#include "x_visual.h"

namespace {

// X coordinates are 16-bit signed, sizes 16-bit unsigned: larger client
// areas show this much.
constexpr int max_x_side = 32767;

// What a cursor handle points to: a shape of the X cursor font.
struct CursorObject {
  unsigned int font_shape;
  Cursor x_cursor = 0;  // made when a window first shows it
};

struct WindowObject {
  WNDPROC procedure = nullptr;
  CursorObject* cursor = nullptr;  // the class's; none: the pointer is left as the parent has it
  std::string title;               // UTF-8
  std::string class_name;          // UTF-8
  RECT client{0, 0, 0, 0};
  DeviceContext dc;  // the window's own DC, handed out by GetDC and BeginPaint
  bool needs_paint = false;
  // In the client area's pixels: what exposes have asked to be painted, and
  // what the paint under way may show (both within the client area).
  RECT update{0, 0, 0, 0};
  RECT paint_clip{0, 0, 0, 0};
  int scale = 1;  // screen pixels a side of each client pixel, fixed when the X window is made
  bool viewable = false;  // mapped on screen, as the server last told us
  bool destroyed = false;
  bool cursor_defined = false;
  ::Window x_window = 0;  // 0 until the window is first shown
};

WindowObject* window_of(HWND window) { return reinterpret_cast<WindowObject*>(window); }
HWND handle_of(WindowObject* window) { return reinterpret_cast<HWND>(window); }

// The connection the windows share (display_connection.cpp).
const XConnection& connection = x_connection();

// The whole state of the layer but its connection, one per process as that.
struct DisplayState {
  GC paint_gc = nullptr;       // for every window: they share the visual and depth
  std::vector<char> x_pixels;  // rows of a copy in the visual's format, on their way to the server
  // The windows and their messages.
  CursorObject arrow_cursor{XC_left_ptr};
  std::vector<std::unique_ptr<WindowObject>> windows;  // kept until exit, destroyed ones included
  std::deque<MSG> posted;
  bool quit_posted = false;
  int quit_code = 0;
};

DisplayState state;

// The conversion: copies made to a window's DC, to the screen.

// A side of the client area as the X window shows it, in screen pixels.
int shown_side(LONG client_side, int scale) {
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{client_side} * scale, max_x_side));
}

bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Converts the part of a copy inside `clip` (client pixels) to the visual's
// pixels, each a scale x scale block, and puts it on the window a band of
// screen rows at a time: the converted pixels never take more than a small
// buffer, so showing the picture touches little new memory.
void show_copy(const WindowObject& window, const WindowCopy& copy, const RECT& clip) {
  constexpr int band_bytes = 32 * 1024;
  const RECT inside = intersection(
      {copy.dst_x, copy.dst_y, copy.dst_x + copy.width, copy.dst_y + copy.height}, clip);
  if (is_empty(inside)) return;
  const WindowCopy part{copy.source,
                        copy.src_x + static_cast<int>(inside.left - copy.dst_x),
                        copy.src_y + static_cast<int>(inside.top - copy.dst_y),
                        static_cast<int>(inside.left),
                        static_cast<int>(inside.top),
                        static_cast<int>(inside.right - inside.left),
                        static_cast<int>(inside.bottom - inside.top)};
  // Only what falls inside the X window's sides shows.
  const int scale = window.scale;
  const std::int64_t x = std::int64_t{part.dst_x} * scale;
  const std::int64_t y = std::int64_t{part.dst_y} * scale;
  const auto width = static_cast<int>(std::min<std::int64_t>(
      std::int64_t{part.width} * scale, shown_side(window.client.right, scale) - x));
  const auto height = static_cast<int>(std::min<std::int64_t>(
      std::int64_t{part.height} * scale, shown_side(window.client.bottom, scale) - y));
  if (width <= 0 || height <= 0) return;
  const int band_rows = std::clamp(band_bytes / (4 * width), 1, height);  // at most 4 bytes a pixel
  XImage* image = XCreateImage(
      connection.display, connection.visual.visual, static_cast<unsigned>(connection.visual.depth),
      ZPixmap, 0, nullptr, static_cast<unsigned>(width), static_cast<unsigned>(band_rows), 32, 0);
  if (image == nullptr) return;
  // Whole words are written in this machine's byte order; Xlib swaps them
  // for a server that differs.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  state.x_pixels.resize(static_cast<std::size_t>(image->bytes_per_line) * band_rows);
  image->data = state.x_pixels.data();
  for (int first = 0; first < height; first += band_rows) {
    const int rows = std::min(band_rows, height - first);
    convert_rows(connection.visual.format, part, scale, first, rows, width, *image);
    XPutImage(connection.display, window.x_window, state.paint_gc, image, 0, 0, static_cast<int>(x),
              static_cast<int>(y) + first, static_cast<unsigned>(width),
              static_cast<unsigned>(rows));
  }
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
}

// The windows.

bool is_shown(const WindowObject& window) { return window.x_window != 0 && !window.destroyed; }

// Shows what was copied to the window's DC within `clip` (if the window is
// shown) and forgets it.
void show_copies(WindowObject& window, const RECT& clip) {
  std::vector<WindowCopy>& copies = window.dc.window_copies;
  if (is_shown(window)) {
    for (const WindowCopy& copy : copies) show_copy(window, copy, clip);
    XFlush(connection.display);
  }
  copies.clear();
}

// Adds an exposed rectangle of the X window (screen pixels) to what the next
// paint must cover: the client pixels whose blocks it touches, so that a
// block only partly exposed is painted whole.
void add_exposed(WindowObject& window, const XExposeEvent& expose) {
  const std::int64_t s = window.scale;
  // A screen coordinate, within the X window's client area, to the client
  // pixel at or before it (or after it, `up`).
  const auto client_pixel = [s](std::int64_t at, LONG client_side, bool up) {
    const std::int64_t inside = std::clamp<std::int64_t>(at, 0, client_side * s);
    return static_cast<LONG>((inside + (up ? s - 1 : 0)) / s);
  };
  const RECT exposed{
      client_pixel(expose.x, window.client.right, false),
      client_pixel(expose.y, window.client.bottom, false),
      client_pixel(std::int64_t{expose.x} + expose.width, window.client.right, true),
      client_pixel(std::int64_t{expose.y} + expose.height, window.client.bottom, true)};
  window.needs_paint = true;
  if (is_empty(exposed)) return;
  window.update = is_empty(window.update) ? exposed
                                          : RECT{std::min(window.update.left, exposed.left),
                                                 std::min(window.update.top, exposed.top),
                                                 std::max(window.update.right, exposed.right),
                                                 std::max(window.update.bottom, exposed.bottom)};
}

WindowObject* live(HWND handle) {
  WindowObject* window = window_of(handle);
  return window != nullptr && !window->destroyed ? window : nullptr;
}

// The process and host the window belongs to, so that a window manager, a
// task list or xkill can tie it to this process. Both or neither, as a pid
// means something only on its host.
void name_process_and_host(::Window x_window) {
  char host[256] = {};  // POSIX host names take at most 255 bytes
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return;
  const std::string_view host_name(host);
  // STRING is Latin-1: a host name outside ASCII goes as UTF-8, labelled so.
  const bool ascii = std::all_of(host_name.begin(), host_name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  XChangeProperty(connection.display, x_window, XA_WM_CLIENT_MACHINE,
                  ascii ? XA_STRING : connection.atoms.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(host_name.data()),
                  static_cast<int>(host_name.size()));
  const long pid = getpid();  // format 32 takes longs
  XChangeProperty(connection.display, x_window, connection.atoms.net_wm_pid, XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

void create_x_window(WindowObject& window) {
  Display* display = connection.display;
  const Screen* screen = DefaultScreenOfDisplay(display);
  window.scale = fitted_scale(connection.desktop_scale, window.client.right + 2 * frame_side,
                              window.client.bottom + frame_top + frame_bottom,
                              WidthOfScreen(screen), HeightOfScreen(screen));
  XSetWindowAttributes attributes{};
  // No background: the server must not clear exposed areas, the program paints them.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = connection.visual.colormap;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const auto width =
      static_cast<unsigned>(std::max(shown_side(window.client.right, window.scale), 1));
  const auto height =
      static_cast<unsigned>(std::max(shown_side(window.client.bottom, window.scale), 1));
  window.x_window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0,
                    connection.visual.depth, InputOutput, connection.visual.visual,
                    CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);

  XStoreName(display, window.x_window, window.title.c_str());
  XChangeProperty(display, window.x_window, connection.atoms.net_wm_name,
                  connection.atoms.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(window.title.data()),
                  static_cast<int>(window.title.size()));
  std::vector<char> name(window.class_name.begin(), window.class_name.end());
  name.push_back('\0');
  XClassHint hint{name.data(), name.data()};
  XSetClassHint(display, window.x_window, &hint);
  name_process_and_host(window.x_window);
  Atom protocols[] = {connection.atoms.wm_delete_window};
  XSetWMProtocols(display, window.x_window, protocols, 1);
  if (state.paint_gc == nullptr) state.paint_gc = XCreateGC(display, window.x_window, 0, nullptr);
}

WindowObject* shown_window(::Window x_window) {
  for (const auto& window : state.windows) {
    if (is_shown(*window) && window->x_window == x_window) return window.get();
  }
  return nullptr;
}

// `x_window_gone`: another client destroyed the X window already.
void destroy_window(WindowObject& window, bool x_window_gone) {
  window.procedure(handle_of(&window), WM_DESTROY, 0, 0);
  window.destroyed = true;
  window.viewable = false;
  window.needs_paint = false;
  // A window never shown has no X window to destroy.
  if (!x_window_gone && window.x_window != 0) {
    XDestroyWindow(connection.display, window.x_window);
    XFlush(connection.display);
  }
}

void handle(const XEvent& event) {
  WindowObject* window = shown_window(event.xany.window);
  if (window == nullptr) return;
  switch (event.type) {
    case Expose: add_exposed(*window, event.xexpose); break;
    case MapNotify: window->viewable = true; break;
    case UnmapNotify: window->viewable = false; break;
    // Not asked for by us (ours are marked destroyed first): ends as a close does.
    case DestroyNotify: destroy_window(*window, true); break;
    case ClientMessage:
      if (event.xclient.message_type == connection.atoms.wm_protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == connection.atoms.wm_delete_window) {
        state.posted.push_back(MSG{handle_of(window), WM_CLOSE, 0, 0, 0, {0, 0}});
      }
      break;
    default: break;
  }
}

void handle_pending_events() {
  if (connection.display == nullptr) return;
  while (XPending(connection.display) != 0) {
    XEvent event;
    XNextEvent(connection.display, &event);
    handle(event);
  }
}

// Painting a window that is not viewable would be lost: its first Expose
// follows the map, and the paint waits for it.
WindowObject* window_needing_paint() {
  for (const auto& window : state.windows) {
    if (!window->destroyed && window->viewable && window->needs_paint) return window.get();
  }
  return nullptr;
}

}  // namespace

// The API.

HWND CreateWindowExW(DWORD /*ex_style*/, LPCWSTR class_name, LPCWSTR window_name, DWORD /*style*/,
                     int /*x*/, int /*y*/, int width, int height, HWND /*parent*/, HMENU /*menu*/,
                     HINSTANCE /*instance*/, LPVOID /*param*/) {
  const std::string name = to_utf8(class_name);
  const WindowClass* found = find_window_class(name);
  if (found == nullptr) return nullptr;

  WindowObject* window = state.windows.emplace_back(new WindowObject{}).get();
  window->procedure = found->procedure;
  window->cursor = reinterpret_cast<CursorObject*>(found->cursor);
  window->class_name = name;
  window->title = to_utf8(window_name);
  window->client = {0, 0, client_side(width, 2 * frame_side),
                    client_side(height, frame_top + frame_bottom)};
  window->dc.is_window_dc = true;
  return handle_of(window);
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
  WindowObject* window = live(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = window->client;
  return TRUE;
}

HDC GetDC(HWND handle) {
  WindowObject* window = live(handle);
  return window != nullptr ? handle_of(&window->dc) : nullptr;
}

int ReleaseDC(HWND handle, HDC /*dc*/) {
  if (WindowObject* window = live(handle)) show_copies(*window, window->client);
  return 1;
}

HCURSOR LoadCursorW(HINSTANCE /*instance*/, LPCWSTR cursor_name) {
  return cursor_name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&state.arrow_cursor) : nullptr;
}

BOOL ShowWindow(HWND handle, int /*show_command*/) {
  WindowObject* window = live(handle);
  if (window == nullptr) return FALSE;
  if (is_shown(*window)) return TRUE;
  if (!connect_display()) std::exit(EXIT_FAILURE);
  create_x_window(*window);
  XMapWindow(connection.display, window->x_window);
  XFlush(connection.display);
  // A window that appears needs its whole client area painted.
  window->needs_paint = true;
  window->update = window->client;
  return FALSE;
}

// Paints at once when the window is viewable and needs painting. A window
// just mapped usually is not viewable yet; its paint then comes with the
// first Expose, through the message loop.
BOOL UpdateWindow(HWND handle) {
  WindowObject* window = live(handle);
  if (window == nullptr) return FALSE;
  handle_pending_events();
  if (!window->destroyed && window->viewable && window->needs_paint) {
    window->procedure(handle, WM_PAINT, 0, 0);
  }
  return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND /*window*/, UINT /*filter_min*/, UINT /*filter_max*/) {
  if (msg == nullptr) return -1;
  for (;;) {
    handle_pending_events();
    if (!state.posted.empty()) {
      *msg = state.posted.front();
      state.posted.pop_front();
      return TRUE;
    }
    if (state.quit_posted) {
      state.quit_posted = false;
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quit_code), 0, 0, {0, 0}};
      return FALSE;
    }
    if (WindowObject* window = window_needing_paint()) {
      *msg = MSG{handle_of(window), WM_PAINT, 0, 0, 0, {0, 0}};
      return TRUE;
    }
    // Nothing can ever arrive without a display: report an error, never block.
    if (connection.display == nullptr) return -1;
    XEvent event;
    XNextEvent(connection.display, &event);
    handle(event);
  }
}

BOOL TranslateMessage(const MSG* /*msg*/) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  WindowObject* window = live(msg->hwnd);
  if (window == nullptr) return 0;
  return window->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM /*w_param*/, LPARAM /*l_param*/) {
  WindowObject* window = live(handle);
  if (window == nullptr) return 0;
  if (message == WM_CLOSE) destroy_window(*window, false);
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(handle, &paint);
    EndPaint(handle, &paint);
  }
  return 0;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  WindowObject* window = live(handle);
  if (window == nullptr || paint == nullptr) return nullptr;
  // Validated: no further WM_PAINT until the next expose. The paint shows
  // only what was asked for, as a clipped paint DC does on Windows.
  window->needs_paint = false;
  window->paint_clip = window->update;
  window->update = {0, 0, 0, 0};
  *paint = PAINTSTRUCT{};
  paint->hdc = handle_of(&window->dc);
  paint->rcPaint = window->paint_clip;
  return paint->hdc;
}

// Shows what the paint drew. The class cursor follows: making it goes through
// the cursor theme machinery (a library loaded at run time, a search of theme
// folders), which would otherwise delay the first picture.
BOOL EndPaint(HWND handle, const PAINTSTRUCT* /*paint*/) {
  WindowObject* window = live(handle);
  if (window == nullptr) return TRUE;
  show_copies(*window, window->paint_clip);
  window->paint_clip = {0, 0, 0, 0};
  if (is_shown(*window) && window->cursor != nullptr && !window->cursor_defined) {
    CursorObject& cursor = *window->cursor;
    if (cursor.x_cursor == 0)
      cursor.x_cursor = XCreateFontCursor(connection.display, cursor.font_shape);
    XDefineCursor(connection.display, window->x_window, cursor.x_cursor);
    XFlush(connection.display);
    window->cursor_defined = true;
  }
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  state.quit_posted = true;
  state.quit_code = exit_code;
}
