// The off-screen picture: drawn once, copied to the window on every paint.
#pragma once

#include "win32.h"

// The window's client area when the picture was made; right and bottom are
// the picture's width and height.
extern RECT g_client_rect;
// Memory DC holding the picture's bitmap, with the stock DC pen selected.
extern HDC g_picture_dc;

// Makes the picture at the window's client size, all white.
void create_picture(HWND window);

// Later lines are drawn in this colour.
void set_pen_colour(COLORREF colour);

// Pixels x1 .. x2 - 1 of row y; what falls outside the picture is clipped.
void draw_row_segment(int x1, int y, int x2);

// The whole picture to the top-left corner of the paint DC.
void copy_to_window(HDC paint_dc);
