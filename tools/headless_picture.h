// The program's picture without a display: a hidden 265 x 270 window and
// the white off-screen picture made for it.
#pragma once

#include <vector>

#include "win32.h"

HWND make_headless_picture();

// The picture as rows of COLORREF values, read back with GetPixel.
std::vector<COLORREF> read_picture();
