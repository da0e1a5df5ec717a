#include "x_visual.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

ChannelTable channel_table(unsigned long mask) {
  ChannelTable table{};
  if (mask == 0) return table;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  for (unsigned long value = 0; value < 256; ++value)
    table[value] = ((value * max + 127) / 255) << shift;
  return table;
}

PixelFormat format_of(const Visual& visual) {
  return {channel_table(visual.red_mask), channel_table(visual.green_mask),
          channel_table(visual.blue_mask)};
}

// Row `row` of a copy, counted from its top, where it starts in the bitmap.
const COLORREF* source_row(const WindowCopy& copy, int row) {
  const Bitmap& source = *copy.source;
  return source.pixels.data() + static_cast<std::size_t>(copy.src_y + row) * source.width +
         copy.src_x;
}

// One screen row from a row of the copy, each of its pixels `scale` wide.
template <typename Word>
void convert_row(const PixelFormat& format, const COLORREF* in, int scale, int width, char* line) {
  auto* out = reinterpret_cast<Word*>(line);
  if (scale == 1) {
    for (int x = 0; x < width; ++x) out[x] = static_cast<Word>(format.pixel(in[x]));
    return;
  }
  // Whole blocks, then the part of one the window's edge may cut.
  const int whole = width / scale;
  for (int i = 0; i < whole; ++i, out += scale) {
    const auto pixel = static_cast<Word>(format.pixel(in[i]));
    for (int k = 0; k < scale; ++k) out[k] = pixel;
  }
  if (const int rest = width - whole * scale; rest > 0) {
    std::fill_n(out, rest, static_cast<Word>(format.pixel(in[whole])));
  }
}

}  // namespace

bool choose_visual(Display* display, TrueColorVisual& chosen) {
  const int screen = DefaultScreen(display);
  if (DefaultVisual(display, screen)->c_class == TrueColor) {
    chosen.visual = DefaultVisual(display, screen);
    chosen.depth = DefaultDepth(display, screen);
    chosen.colormap = DefaultColormap(display, screen);
    chosen.format = format_of(*chosen.visual);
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
    chosen.visual = best->visual;
    chosen.depth = best->depth;
    chosen.colormap =
        XCreateColormap(display, RootWindow(display, screen), chosen.visual, AllocNone);
    chosen.format = format_of(*chosen.visual);
  }
  if (offered != nullptr) XFree(offered);
  return best != nullptr;
}

void convert_rows(const PixelFormat& format, const WindowCopy& copy, int scale, int first, int rows,
                  int width, XImage& image) {
  const auto line_bytes = static_cast<std::size_t>(image.bytes_per_line);
  for (int y = 0; y < rows; ++y) {
    char* line = image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
    const int row = (first + y) / scale;
    // The rest of a block's rows repeat its first.
    if (y > 0 && row == (first + y - 1) / scale) {
      std::memcpy(line, line - line_bytes, line_bytes);
      continue;
    }
    const COLORREF* in = source_row(copy, row);
    if (image.bits_per_pixel == 32) {
      convert_row<std::uint32_t>(format, in, scale, width, line);
    } else if (image.bits_per_pixel == 16) {
      convert_row<std::uint16_t>(format, in, scale, width, line);
    } else {
      for (int x = 0; x < width; ++x) XPutPixel(&image, x, y, format.pixel(in[x / scale]));
    }
  }
}
