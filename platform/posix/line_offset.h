// Where a line's pixel sits across its major axis: step t of `major` steps
// (0 <= t < major) lies round(t * minor / major) pixels across, ties rounded
// up, for 0 <= minor <= major <= 2^32 - 1 (any two 32-bit coordinates).
// Exact in 64-bit arithmetic on every target, 32-bit ones included:
// t * minor < 2^64, and with t * minor = q * major + r,
// floor((2 t minor + major) / (2 major)) = q + (2 r >= major).
#pragma once

#include <cstdint>

inline std::uint64_t nearest_line_offset(std::uint64_t t, std::uint64_t minor,
                                         std::uint64_t major) {
  const std::uint64_t product = t * minor;
  const std::uint64_t quotient = product / major;
  const std::uint64_t remainder = product % major;
  return quotient + (2 * remainder >= major ? 1 : 0);
}
