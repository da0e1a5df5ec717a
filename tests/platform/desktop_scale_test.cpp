// How the window layer reads the desktop's scale from the resource text and
// GDK_SCALE, beyond the values the window tests show on a real server.
#include <gtest/gtest.h>

#include "desktop_scale.h"

namespace {

TEST(DesktopScale, FromXftDpiAndGdkScale) {
  struct Case {
    const char* name;
    const char* resources;
    const char* gdk_scale;
    int scale;
  };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, 1},
      {"no Xft.dpi", "Xft.antialias:\t1\nXcursor.size:\t48\n", nullptr, 1},
      {"among others, as xrdb writes them", "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n",
       nullptr, 2},
      {"blanks around name, colon and value; no last newline", "  Xft.dpi  :  144  ", nullptr, 2},
      {"the last line wins, as in the resource manager", "Xft.dpi: 96\nXft.dpi: 288\n", nullptr, 3},
      {"a fraction, halves up", "Xft.dpi: 143.9", nullptr, 1},
      {"rounds to 0", "Xft.dpi: 40", nullptr, 1},
      {"a longer name is another resource", "Xft.dpiX: 192\nXft.dpi.y: 192\n", nullptr, 1},
      {"a comment", "! Xft.dpi: 192\n", nullptr, 1},
      {"a number with junk after it", "Xft.dpi: 192abc", nullptr, 1},
      {"empty value", "Xft.dpi:\n", nullptr, 1},
      {"not a number", "Xft.dpi: nan", nullptr, 1},
      {"infinite: as large as allowed", "Xft.dpi: inf", nullptr, 1 << 16},
      {"GDK_SCALE decides", "Xft.dpi: 288", "2", 2},
      {"GDK_SCALE with leading zero", nullptr, "02", 2},
      {"GDK_SCALE huge: as large as allowed", nullptr, "99999999999999999999999", 1 << 16},
      {"GDK_SCALE 0 leaves it to Xft.dpi", "Xft.dpi: 192", "0", 2},
      {"GDK_SCALE not whole", "Xft.dpi: 192", "1.5", 2},
      {"GDK_SCALE negative", nullptr, "-2", 1},
      {"GDK_SCALE empty", nullptr, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktop_scale(c.resources, c.gdk_scale), c.scale);
  }
}

TEST(DesktopScale, FittedToTheScreen) {
  EXPECT_EQ(fitted_scale(3, 265, 270, 1024, 768), 2);
  EXPECT_EQ(fitted_scale(2, 265, 270, 530, 540), 2) << "fits exactly";
  EXPECT_EQ(fitted_scale(2, 265, 270, 530, 539), 1);
  EXPECT_EQ(fitted_scale(5, 265, 270, 200, 200), 1) << "never below 1";
  EXPECT_EQ(fitted_scale(1 << 16, 265, 270, 32767, 32767), 121);
}

}  // namespace
