// The conversion of a copy to a screen's pixels, for each size of pixel the
// screens use (32 and 16 bits written as words, 24 and 8 through
// XPutPixel), at scales 1 to 3, starting inside a block and with the last
// block cut by the window's edge: screen pixel (x, y) holds the copy's
// pixel (x / s, y / s), in the visual's pixels.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "gdi_objects.h"
#include "x_visual.h"
// After GoogleTest: Xlib's macros (None, Bool) would rename its words.
#include <X11/Xutil.h>

namespace {

// A channel table that keeps the top bits of each channel that fit its mask.
ChannelTable truncating_table(unsigned long mask) {
  ChannelTable table{};
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  for (unsigned c = 0; c < 256; ++c)
    table[c] = static_cast<unsigned long>(c >> (8 - bits)) << shift;
  return table;
}

struct Layout {
  const char* name;
  int depth;
  int bits_per_pixel;
  unsigned long red_mask, green_mask, blue_mask;
};

TEST(XVisual, EachScreenPixelHoldsItsBlocksCopyPixel) {
  const Layout layouts[] = {{"32 bits a pixel, depth 24", 24, 32, 0xFF0000, 0xFF00, 0xFF},
                            {"16 bits a pixel, 5-6-5", 16, 16, 0xF800, 0x7E0, 0x1F},
                            {"24 bits a pixel, packed", 24, 24, 0xFF0000, 0xFF00, 0xFF},
                            {"8 bits a pixel, 3-3-2", 8, 8, 0xE0, 0x1C, 0x3}};
  Bitmap bitmap;
  bitmap.width = 5;
  bitmap.height = 4;
  for (int i = 0; i < bitmap.width * bitmap.height; ++i)
    bitmap.pixels.push_back(RGB(37 * i % 256, 255 - 11 * i, 90 + 7 * i));
  // The bitmap less its first column: every pixel of the copy differs.
  const WindowCopy copy{&bitmap, 1, 0, 0, 0, 4, 4};
  for (const Layout& layout : layouts) {
    const PixelFormat format{truncating_table(layout.red_mask), truncating_table(layout.green_mask),
                             truncating_table(layout.blue_mask)};
    for (const int scale : {1, 2, 3}) {
      SCOPED_TRACE(std::string(layout.name) + ", scale " + std::to_string(scale));
      // From the second screen row, into the first block; the last block cut.
      const int first = scale > 1 ? 1 : 0;
      const int rows = copy.height * scale - first;
      const int width = copy.width * scale - (scale > 1 ? 1 : 0);
      std::vector<char> data(static_cast<std::size_t>(rows) * width * 4 + 64);
      XImage image{};
      image.width = width;
      image.height = rows;
      image.format = ZPixmap;
      image.data = data.data();
      image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
      image.bitmap_unit = 32;
      image.bitmap_bit_order = image.byte_order;
      image.bitmap_pad = 32;
      image.depth = layout.depth;
      image.bits_per_pixel = layout.bits_per_pixel;
      image.bytes_per_line = (width * layout.bits_per_pixel + 31) / 32 * 4;
      image.red_mask = layout.red_mask;
      image.green_mask = layout.green_mask;
      image.blue_mask = layout.blue_mask;
      ASSERT_NE(XInitImage(&image), 0);
      convert_rows(format, copy, scale, first, rows, width, image);
      int differing = 0;
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
          const int row = (first + y) / scale;
          const COLORREF shown =
              bitmap.pixels[static_cast<std::size_t>(row * bitmap.width + copy.src_x + x / scale)];
          if (XGetPixel(&image, x, y) != format.pixel(shown)) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << "of " << rows * width << " screen pixels";
    }
  }
}

}  // namespace
