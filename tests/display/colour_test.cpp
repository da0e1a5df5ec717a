#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colour.h"

namespace {

struct Rgb {
  unsigned red, green, blue;
  bool operator==(const Rgb&) const = default;
};

Rgb split(COLORREF colour) {
  EXPECT_EQ(colour >> 24, 0u);
  return {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu};
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

TEST(Colour, HueTableAtSaturationAndValue099) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double hue;
    Rgb expected;
  };
  const Case cases[] = {
      {0, {253, 2, 2}},
      {30, {253, 127, 2}},
      {60, {253, 253, 2}},
      {120, {2, 253, 2}},
      {180, {2, 253, 253}},
      {240, {2, 2, 253}},
      {270, {127, 2, 253}},
      {300, {253, 2, 253}},
      {-10, {253, 2, 44}},
      {360, {253, 2, 2}},
      {-360, {253, 2, 2}},
      // Still outside [0, 360) after the single wrap: red, as for hue 0.
      {-360.0001, {253, 2, 2}},
      {-1000, {253, 2, 2}},
      {-370, {253, 2, 2}},
      {-3480, {253, 2, 2}},
      {720, {253, 2, 2}},
      {750, {253, 2, 2}},
      {-1e-20, {253, 2, 2}},                       // -tiny + 360 rounds to 360
      {std::nextafter(360.0, 0.0), {253, 2, 2}},   // still sector 5, ramp at its end
      {std::nextafter(-360.0, 0.0), {253, 2, 2}},  // wraps to just above 0
      {-359.0, {253, 6, 2}},                       // wraps to 1: inside, not red
      {719.0, {253, 2, 6}},                        // wraps to 359
      // Not a number: red too.
      {std::numeric_limits<double>::quiet_NaN(), {253, 2, 2}},
      {inf, {253, 2, 2}},
      {-inf, {253, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    EXPECT_EQ(split(hsv_to_rgb(c.hue, 0.99, 0.99)), c.expected);
  }
}

TEST(Colour, ChannelBytesAreLow8BitsOfTruncation) {
  EXPECT_EQ(split(hsv_to_rgb(0, 0.0, 1.0)), (Rgb{0, 0, 0}));  // 1.0 * 256 = 256 -> 0
  EXPECT_EQ(split(hsv_to_rgb(0, 1.0, 0.5)), (Rgb{128, 0, 0}));
  // Values no caller passes still give a colour instead of undefined behaviour.
  EXPECT_EQ(split(hsv_to_rgb(0, 0.0, 1e300)), (Rgb{0, 0, 0}));
  EXPECT_EQ(split(hsv_to_rgb(0, 0.0, std::nan(""))), (Rgb{0, 0, 0}));
}

TEST(Colour, SectorStartsAtMultiplesOf60) {
  // Hue 60 is sector 1 with frac 0: X = value.
  EXPECT_EQ(split(hsv_to_rgb(60, 0.99, 0.99)), (Rgb{253, 253, 2}));
  EXPECT_EQ(split(hsv_to_rgb(59.999, 0.99, 0.99)).green, 253u);
}

}  // namespace
