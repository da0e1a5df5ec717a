// The raster's step across a line, exact in 64-bit arithmetic: against a
// table of the extremes on every target, and where the compiler has a
// 128-bit integer, against the direct formula over many lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "line_offset.h"

namespace {

constexpr std::uint64_t widest = 0xFFFFFFFFu;  // two 32-bit coordinates apart

TEST(LineOffset, RoundsToNearestWithTiesUpAtTheExtremes) {
  struct Case {
    const char* name;
    std::uint64_t t, minor, major, offset;
  };
  const Case cases[] = {
      {"first step", 0, widest, widest, 0},
      {"a tie rounds up", 1, 1, 2, 1},
      {"diagonal, last step", widest - 1, widest, widest, widest - 1},
      {"just off the diagonal", widest - 1, widest - 1, widest, widest - 2},
      {"just below a half", (widest - 1) / 2, 1, widest, 0},
      {"just above a half", (widest + 1) / 2, 1, widest, 1},
      {"an exact half of the widest even run", (widest - 1) / 2, 1, widest - 1, 1},
      {"flat", widest - 1, 0, widest, 0},
      {"three steps, two across", 2, 2, 3, 1},  // 4/3 -> 1
      {"three steps, two across, last", 1, 2, 3, 1},  // 2/3 -> 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearest_line_offset(c.t, c.minor, c.major), c.offset);
  }
}

#if defined(__SIZEOF_INT128__)
// What the raster computed before: the rounded quotient in 128 bits.
std::uint64_t offset_in_128_bits(std::uint64_t t, std::uint64_t minor, std::uint64_t major) {
  const unsigned __int128 scaled = static_cast<unsigned __int128>(2 * t) * minor + major;
  return static_cast<std::uint64_t>(scaled / (2 * static_cast<unsigned __int128>(major)));
}

TEST(LineOffset, SameAsThe128BitQuotientOverManyLines) {
  std::mt19937_64 random(29);
  int checked = 0;
  int differing = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    // Runs of every magnitude, from a few pixels to the widest.
    const int bits = 1 + static_cast<int>(random() % 32);
    const std::uint64_t major = 1 + random() % std::min(widest, (std::uint64_t{1} << bits) - 1);
    const std::uint64_t minor = random() % (major + 1);
    for (const std::uint64_t t : {random() % major, major - 1, major / 2, std::uint64_t{0}}) {
      ++checked;
      differing += nearest_line_offset(t, minor, major) != offset_in_128_bits(t, minor, major);
    }
  }
  EXPECT_EQ(differing, 0) << "of " << checked;
}
#endif

}  // namespace
