// The scale an X11 desktop asks its programs to draw at, read as the X
// toolkits read it. The program keeps seeing a 96-DPI desktop; the window
// layer shows each of its pixels as a scale x scale block.
#pragma once

// The desktop's whole scale, at least 1. `gdk_scale` (GDK_SCALE, may be
// null) decides when it is a positive whole number, as for GTK programs.
// Otherwise the last Xft.dpi line of `resources` (the root window's
// RESOURCE_MANAGER text as xrdb and the desktops' settings daemons write it,
// may be null) gives dpi / 96 rounded to the nearest whole number, halves
// up: 96 and 120 give 1, 144 and 192 give 2. No value, one that is not a
// positive number, or one that rounds below 1 gives 1.
int desktop_scale(const char* resources, const char* gdk_scale);

// The largest scale up to `scale` at which a window of this outer size
// still fits the screen; never below 1.
int fitted_scale(int scale, int window_width, int window_height, int screen_width,
                 int screen_height);
