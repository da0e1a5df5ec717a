#include "picture.h"

RECT g_client_rect;
HDC g_picture_dc;

void create_picture(HWND window) {
  GetClientRect(window, &g_client_rect);
  HDC window_dc = GetDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, g_client_rect.right, g_client_rect.bottom);
  g_picture_dc = CreateCompatibleDC(window_dc);
  SelectObject(g_picture_dc, bitmap);
  ReleaseDC(window, window_dc);
  SelectObject(g_picture_dc, GetStockObject(DC_PEN));
  PatBlt(g_picture_dc, 0, 0, g_client_rect.right, g_client_rect.bottom, WHITENESS);
}

void set_pen_colour(COLORREF colour) { SetDCPenColor(g_picture_dc, colour); }

void draw_row_segment(int x1, int y, int x2) {
  MoveToEx(g_picture_dc, x1, y, nullptr);
  LineTo(g_picture_dc, x2, y);
}

void copy_to_window(HDC paint_dc) {
  BitBlt(paint_dc, 0, 0, g_client_rect.right, g_client_rect.bottom, g_picture_dc, 0, 0, SRCCOPY);
}
