// The size of the program's one window and of the picture it shows, stated
// once for the program, the headless picture and the benchmarks.
#pragma once

// Outer size: frame and caption included.
inline constexpr int window_width = 265;
inline constexpr int window_height = 270;

// The client area GetClientRect gives for that window on a 96-DPI Windows
// desktop, and so the picture's size (the stand-in's frame in
// platform/posix/window_frame.h gives the same; the window layer test checks
// it).
inline constexpr int picture_width = 249;
inline constexpr int picture_height = 231;
