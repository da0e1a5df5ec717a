// What a window handle points to, shared by the message side and the X11 side.
#pragma once

#include <string>

#include "gdi_objects.h"

struct WindowObject {
  WNDPROC procedure = nullptr;
  std::string title;       // UTF-8
  std::string class_name;  // UTF-8
  RECT client{0, 0, 0, 0};
  DeviceContext dc;  // the window's own DC, handed out by GetDC and BeginPaint
  bool needs_paint = false;
  bool viewable = false;  // mapped on screen, as the server last told us
  bool destroyed = false;
  bool has_arrow_cursor = false;
  unsigned long x_window = 0;  // 0 until the window is first shown
};

inline WindowObject* window_of(HWND window) { return reinterpret_cast<WindowObject*>(window); }
inline HWND handle_of(WindowObject* window) { return reinterpret_cast<HWND>(window); }

// Shown: has an X window and has not been destroyed.
inline bool is_shown(const WindowObject& window) {
  return window.x_window != 0 && !window.destroyed;
}

// Copies a width x height block of `source` at (src_x, src_y) to the window
// at (dst_x, dst_y). Does nothing while the window is not shown.
void present_pixels(WindowObject& window, const Bitmap& source, int src_x, int src_y, int dst_x,
                    int dst_y, int width, int height);
