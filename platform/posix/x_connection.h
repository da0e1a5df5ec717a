// The window layer's X display connection as the windows use it, made by
// connect_display() (display_connection.h).
#pragma once

#include <X11/Xlib.h>

#include "x_visual.h"

// Atoms, interned together in one round trip.
struct XAtoms {
  Atom wm_protocols = 0;
  Atom wm_delete_window = 0;
  Atom net_wm_name = 0;
  Atom net_wm_pid = 0;
  Atom utf8_string = 0;
};

struct XConnection {
  Display* display = nullptr;  // until connect_display() succeeds
  XAtoms atoms;
  // The visual every window uses, and the conversion to its pixels.
  TrueColorVisual visual;
  int desktop_scale = 1;  // before fitting a window to the screen
};

// The one connection of the process.
const XConnection& x_connection();
