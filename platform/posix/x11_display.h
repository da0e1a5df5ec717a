// The Xlib side of our windows. The display is opened on first use, so
// windows and pictures can be made without one.
#pragma once

#include "window_object.h"

// Creates and maps the X window for `window` at its client size. Returns
// false when no X display can be opened.
bool x11_show(WindowObject& window);

void x11_destroy(WindowObject& window);

void x11_flush();

// Gives the window the arrow pointer; called after its first paint.
void x11_define_arrow_cursor(WindowObject& window);

bool x11_connected();

// What an X event means to the window it was meant for.
struct WindowEvent {
  enum class Kind { none, expose, close_request } kind = Kind::none;
  WindowObject* window = nullptr;
};

// The next X event, blocking for one only when `wait` is set (then a
// connected display always yields an event, possibly of kind none).
bool x11_next_event(bool wait, WindowEvent& event);
