#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gdi_objects.h"
#include "line_offset.h"

// Steps along the major axis; pixel t sits at minor offset
// round(t * minor / major), ties rounded up. The end point (t = major) is not
// drawn, so consecutive lines join without overlap. Only the steps whose
// major coordinate lies inside the bitmap are visited, so a line's cost is
// bounded by the bitmap, not by its coordinates.
void draw_line(Bitmap& bitmap, POINT from, POINT to, COLORREF colour) {
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major = x_major ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t minor = x_major ? std::llabs(dy) : std::llabs(dx);
  if (major == 0) return;

  const std::int64_t major_start = x_major ? from.x : from.y;
  const std::int64_t minor_start = x_major ? from.y : from.x;
  const int major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t major_limit = x_major ? bitmap.width : bitmap.height;
  const std::int64_t minor_limit = x_major ? bitmap.height : bitmap.width;

  // Range of t for which major_start + major_step * t lies in [0, major_limit).
  std::int64_t t_first = 0;
  std::int64_t t_end = major;
  if (major_step > 0) {
    t_first = std::max(t_first, -major_start);
    t_end = std::min(t_end, major_limit - major_start);
  } else {
    t_first = std::max(t_first, major_start - major_limit + 1);
    t_end = std::min(t_end, major_start + 1);
  }

  if (t_first >= t_end) return;

  // Horizontal and vertical lines (all the sweep draws) never step across:
  // one span, without the division per pixel.
  if (minor == 0) {
    if (minor_start < 0 || minor_start >= minor_limit) return;
    const std::int64_t a = major_start + major_step * t_first;
    const std::int64_t b = major_start + major_step * (t_end - 1);
    const std::int64_t low = std::min(a, b);
    const std::int64_t count = std::max(a, b) - low + 1;
    if (x_major) {
      COLORREF* row = bitmap.pixels.data() + minor_start * bitmap.width;
      std::fill(row + low, row + low + count, colour);
    } else {
      for (std::int64_t y = low; y < low + count; ++y) {
        bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + minor_start)] = colour;
      }
    }
    return;
  }

  for (std::int64_t t = t_first; t < t_end; ++t) {
    const auto offset = static_cast<std::int64_t>(nearest_line_offset(
        static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(minor),
        static_cast<std::uint64_t>(major)));
    const std::int64_t along = major_start + major_step * t;
    const std::int64_t across = minor_start + minor_step * offset;
    if (across < 0 || across >= minor_limit) continue;
    const std::int64_t x = x_major ? along : across;
    const std::int64_t y = x_major ? across : along;
    bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + x)] = colour;
  }
}
