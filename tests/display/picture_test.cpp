#include <gtest/gtest.h>

#include <vector>

#include "picture.h"
#include "test_support.h"

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

COLORREF& at(std::vector<COLORREF>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * g_client_rect.right + x];
}

TEST(Picture, CreatedWhiteAtClientSize) {
  make_headless_picture();
  EXPECT_EQ(g_client_rect.left, 0);
  EXPECT_EQ(g_client_rect.top, 0);
  EXPECT_EQ(g_client_rect.right, 249);
  EXPECT_EQ(g_client_rect.bottom, 231);
  EXPECT_EQ(read_picture(), std::vector<COLORREF>(249 * 231, white));
  EXPECT_EQ(GetPixel(g_picture_dc, 249, 0), CLR_INVALID);
}

TEST(Picture, RowSegmentCoversExactlyX1ToX2Exclusive) {
  make_headless_picture();
  std::vector<COLORREF> expected = read_picture();
  set_pen_colour(red);
  draw_row_segment(8, 200, 16);
  for (int x = 8; x < 16; ++x) at(expected, x, 200) = red;
  EXPECT_EQ(read_picture(), expected);
}

TEST(Picture, PenChangesAffectOnlyLaterLines) {
  make_headless_picture();
  std::vector<COLORREF> expected = read_picture();
  set_pen_colour(red);
  draw_row_segment(0, 1, 8);
  set_pen_colour(blue);
  draw_row_segment(8, 1, 16);
  for (int x = 0; x < 8; ++x) at(expected, x, 1) = red;
  for (int x = 8; x < 16; ++x) at(expected, x, 1) = blue;
  EXPECT_EQ(read_picture(), expected);
}

TEST(Picture, LinesAreClippedAtEveryEdge) {
  struct Case {
    const char* name;
    int x1, y, x2;
    int first, end;  // expected pixels in row y, or first == end for none
  };
  const Case cases[] = {
      {"left", -5, 10, 3, 0, 3},
      {"right", 240, 10, 256, 240, 249},
      {"both sides", INT32_MIN, 10, INT32_MAX, 0, 249},
      {"above", 0, -1, 8, 0, 0},
      {"below: row 240 of a 231-row picture", 0, 240, 8, 0, 0},
      {"last row", 0, 230, 8, 0, 8},
      {"entirely right", 256, 10, 264, 0, 0},
      {"right to left", 16, 10, 8, 9, 17},  // from 16 down to 9: the end point 8 is not drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_headless_picture();
    std::vector<COLORREF> expected = read_picture();
    set_pen_colour(red);
    draw_row_segment(c.x1, c.y, c.x2);
    for (int x = c.first; x < c.end; ++x) at(expected, x, c.y) = red;
    EXPECT_EQ(read_picture(), expected);
  }
}

TEST(Picture, VerticalLinesAreClippedAndLeaveOutTheirEndPoint) {
  struct Case {
    const char* name;
    int x, y1, y2;
    int first, end;  // expected pixels in column x, or first == end for none
  };
  const Case cases[] = {
      {"down", 100, 5, 8, 5, 8},
      {"up", 100, 8, 5, 6, 9},  // from 8 up to 6: the end point 5 is not drawn
      {"from above the top", 0, -5, 3, 0, 3},
      {"up past the top", 248, 3, -5, 0, 4},
      {"down past the bottom", 10, 228, 300, 228, 231},
      {"column left of the picture", -1, 0, 10, 0, 0},
      {"column right of the picture", 249, 0, 10, 0, 0},
      {"whole column", 7, INT32_MIN, INT32_MAX, 0, 231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_headless_picture();
    std::vector<COLORREF> expected = read_picture();
    SetDCPenColor(g_picture_dc, red);
    MoveToEx(g_picture_dc, c.x, c.y1, nullptr);
    LineTo(g_picture_dc, c.x, c.y2);
    for (int y = c.first; y < c.end; ++y) at(expected, c.x, y) = red;
    EXPECT_EQ(read_picture(), expected);
  }
}

TEST(Picture, GeneralLinesAndBlits) {
  make_headless_picture();
  std::vector<COLORREF> expected = read_picture();
  SetDCPenColor(g_picture_dc, blue);
  MoveToEx(g_picture_dc, -2, -2, nullptr);
  LineTo(g_picture_dc, 4, 4);  // diagonal: (0,0) .. (3,3), end point excluded
  for (int i = 0; i < 4; ++i) at(expected, i, i) = blue;
  MoveToEx(g_picture_dc, 100, 5, nullptr);
  LineTo(g_picture_dc, 100, 8);  // vertical
  for (int y = 5; y < 8; ++y) at(expected, 100, y) = blue;
  EXPECT_EQ(read_picture(), expected);

  // A blit clipped on both sides: source block sticking out of the source,
  // landing partly outside the destination.
  HDC other = CreateCompatibleDC(g_picture_dc);
  SelectObject(other, CreateCompatibleBitmap(g_picture_dc, 4, 4));
  PatBlt(other, 0, 0, 4, 4, BLACKNESS);
  BitBlt(g_picture_dc, 247, 229, 10, 10, other, 0, 0, SRCCOPY);
  for (int y = 229; y < 231; ++y) {
    for (int x = 247; x < 249; ++x) at(expected, x, y) = 0;
  }
  BitBlt(g_picture_dc, 0, 100, 10, 10, other, -2, 1, SRCCOPY);  // source starts left of 0
  for (int y = 100; y < 103; ++y) {
    for (int x = 2; x < 6; ++x) at(expected, x, y) = 0;
  }
  EXPECT_EQ(read_picture(), expected);
}

}  // namespace
