// The Xlib side of our windows: one display connection, a TrueColor visual,
// and the pictures our windows show.
#pragma once

#include "window_object.h"

// Connects to the display DISPLAY names and picks a TrueColor visual (the
// default one when it is TrueColor). Returns nullptr when windows can be
// shown, else why not, in a few words. Later calls return the first answer.
const char* x11_connect();

// Creates and maps the X window for `window` at its client size; connects
// first if needed. False when no window can be shown.
bool x11_show(WindowObject& window);

void x11_destroy(WindowObject& window);

void x11_flush();

bool x11_connected();

// Gives the window the arrow pointer; called after its first paint.
void x11_define_arrow_cursor(WindowObject& window);

// What an X event means to the X window it was meant for.
struct WindowEvent {
  enum class Kind { none, expose, mapped, unmapped, destroyed, close_request } kind = Kind::none;
  unsigned long x_window = 0;
};

// The next X event, blocking for one only when `wait` is set (then a
// connected display always yields an event, possibly of kind none).
bool x11_next_event(bool wait, WindowEvent& event);
