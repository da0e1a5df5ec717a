// The TrueColor visual the windows use, and how a COLORREF becomes one of
// its pixels.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "gdi_objects.h"

// Lookup tables from a COLORREF channel (0..255) to its bits in a pixel of
// the visual, rounded to the nearest level the channel can show.
using ChannelTable = std::array<unsigned long, 256>;
struct PixelFormat {
  ChannelTable red{}, green{}, blue{};
  unsigned long pixel(COLORREF c) const {
    return red[c & 0xFFu] | green[(c >> 8) & 0xFFu] | blue[(c >> 16) & 0xFFu];
  }
};

struct TrueColorVisual {
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  PixelFormat format;
};

// The default visual when it is TrueColor; else a TrueColor visual of the
// screen (of the default depth if offered, else 24 bits deep, else the
// deepest) with its own colormap. False when the screen has none.
bool choose_visual(Display* display, TrueColorVisual& chosen);

// Screen rows `first` .. `first + rows - 1` of a copy shown with each pixel
// as a scale x scale block, `width` screen pixels each, into the image's
// rows from the top, in the visual's pixels. Screen pixel (x, y) shows the
// copy's pixel (x / scale, y / scale): the rows and width must stay within
// the copy's height and width times the scale.
void convert_rows(const PixelFormat& format, const WindowCopy& copy, int scale, int first, int rows,
                  int width, XImage& image);
