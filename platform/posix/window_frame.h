// The frame and caption a 96-DPI Windows desktop puts around an overlapped
// window's client area: the X11 windows and the headless ones (a build
// without a display) take the same off, so the picture has the same size.
#pragma once

#include <algorithm>
#include <cstdint>

#include "win32.h"

inline constexpr int frame_side = 8;
inline constexpr int frame_bottom = 8;
inline constexpr int frame_top = 31;

// A window's side less its frame (both sides', or caption and bottom),
// none when the frame takes it all. In 64 bits: CW_USEDEFAULT is INT_MIN,
// and the frame would take it below that.
inline LONG client_side(int window_side, int frame) {
  return static_cast<LONG>(std::max<std::int64_t>(std::int64_t{window_side} - frame, 0));
}
