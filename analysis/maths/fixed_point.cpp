#include "fixed_point.h"

#include <bit>
#include <cstddef>

namespace {

constexpr std::uint64_t limb_mask = 0xffffffffu;

int total_bits(const Limbs& a) { return limb_bits * static_cast<int>(a.size()); }

bool bit_at(const Limbs& a, int position) {
  if (position < 0) return false;
  return ((a[static_cast<std::size_t>(position / limb_bits)] >> (position % limb_bits)) & 1u) != 0;
}

// Whether any bit at a position below `end` is set.
bool any_bit_below(const Limbs& a, int end) {
  if (end <= 0) return false;
  const int whole = end / limb_bits;
  for (int i = 0; i < whole; ++i)
    if (a[static_cast<std::size_t>(i)] != 0) return true;
  const int rest = end % limb_bits;
  return rest != 0 && (a[static_cast<std::size_t>(whole)] & ((1u << rest) - 1u)) != 0;
}

// Position of the highest set bit (a != 0).
int top_bit(const Limbs& a) {
  for (int i = static_cast<int>(a.size()) - 1;; --i) {
    const std::uint32_t limb = a[static_cast<std::size_t>(i)];
    if (limb != 0) return limb_bits * i + static_cast<int>(std::bit_width(limb)) - 1;
  }
}

}  // namespace

Limbs fixed_zero(int fraction_limbs) {
  return Limbs(static_cast<std::size_t>(fraction_limbs) + 1, 0);
}

Limbs fixed_integer(std::uint32_t v, int fraction_limbs) {
  Limbs a = fixed_zero(fraction_limbs);
  a.back() = v;
  return a;
}

int fraction_limbs_of(const Limbs& a) { return static_cast<int>(a.size()) - 1; }

bool fixed_from_double(double x, int fraction_limbs, Limbs& out) {
  if (!(x >= 0.0)) return false;  // negative or NaN
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased_exponent = static_cast<int>(bits >> 52);
  if (biased_exponent == 0x7ff) return false;
  out = fixed_zero(fraction_limbs);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased_exponent != 0) significand |= std::uint64_t{1} << 52;
  if (significand == 0) return true;
  // x = significand * 2^(exponent); in the fixed form its bit i sits at
  // position i + shift.
  const int exponent = (biased_exponent != 0 ? biased_exponent : 1) - 1075;
  int shift = exponent + limb_bits * fraction_limbs;
  if (shift < 0) {
    if (-shift >= 64 || (significand & ((std::uint64_t{1} << -shift) - 1)) != 0) return false;
    significand >>= -shift;
    shift = 0;
  }
  if (shift + static_cast<int>(std::bit_width(significand)) > total_bits(out)) return false;
  const int first = shift / limb_bits;
  const int offset = shift % limb_bits;
  // significand << offset spans at most 3 limbs (53 + 31 bits).
  const std::uint64_t low = significand << offset;
  const std::uint64_t high = offset == 0 ? 0 : significand >> (64 - offset);
  const std::uint32_t parts[3] = {static_cast<std::uint32_t>(low & limb_mask),
                                  static_cast<std::uint32_t>(low >> 32),
                                  static_cast<std::uint32_t>(high)};
  for (int i = 0; i < 3 && first + i < static_cast<int>(out.size()); ++i)
    out[static_cast<std::size_t>(first + i)] = parts[i];
  return true;
}

bool fixed_is_zero(const Limbs& a) {
  for (const std::uint32_t limb : a)
    if (limb != 0) return false;
  return true;
}

int fixed_compare(const Limbs& a, const Limbs& b) {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void fixed_add(Limbs& a, const Limbs& b) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t sum = std::uint64_t{a[i]} + b[i] + carry;
    a[i] = static_cast<std::uint32_t>(sum & limb_mask);
    carry = sum >> 32;
  }
}

void fixed_subtract(Limbs& a, const Limbs& b) {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t take = std::uint64_t{b[i]} + borrow;
    borrow = std::uint64_t{a[i]} < take ? 1 : 0;
    a[i] = static_cast<std::uint32_t>((std::uint64_t{a[i]} + (borrow << 32) - take) & limb_mask);
  }
}

void fixed_add_ulps(Limbs& a, std::uint64_t e) {
  Limbs b(a.size(), 0);
  b[0] = static_cast<std::uint32_t>(e & limb_mask);
  if (b.size() > 1) b[1] = static_cast<std::uint32_t>(e >> 32);
  fixed_add(a, b);
}

Limbs fixed_multiply(const Limbs& a, const Limbs& b) {
  const std::size_t n = a.size();
  // The full product of the two integers; (2^32 - 1)^2 + 2 (2^32 - 1) is
  // 2^64 - 1, so each step's sum fits 64 bits.
  std::vector<std::uint32_t> product(2 * n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(t & limb_mask);
      carry = t >> 32;
    }
    product[i + n] = static_cast<std::uint32_t>(carry);
  }
  // Dropping the n - 1 lowest limbs of the (2n - 2)-fraction-limb product
  // truncates it to the ulp.
  return Limbs(product.begin() + static_cast<std::ptrdiff_t>(n - 1),
               product.begin() + static_cast<std::ptrdiff_t>(2 * n - 1));
}

void fixed_multiply_small(Limbs& a, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : a) {
    const std::uint64_t t = std::uint64_t{limb} * m + carry;
    limb = static_cast<std::uint32_t>(t & limb_mask);
    carry = t >> 32;
  }
}

void fixed_divide_small(Limbs& a, std::uint32_t d) {
  std::uint64_t remainder = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    // remainder < d < 2^32, so this fits 64 bits.
    const std::uint64_t t = (remainder << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(t / d);
    remainder = t % d;
  }
}

bool fixed_shift_right_exact(Limbs& a, int bits) {
  if (bits == 0) return true;
  if (bits < 0 || bits >= total_bits(a) || any_bit_below(a, bits)) return false;
  const int whole = bits / limb_bits;
  const int rest = bits % limb_bits;
  const std::size_t n = a.size();
  Limbs shifted(n, 0);
  for (std::size_t i = 0; i + static_cast<std::size_t>(whole) < n; ++i) {
    const std::size_t from = i + static_cast<std::size_t>(whole);
    std::uint64_t pair = a[from];
    if (from + 1 < n) pair |= std::uint64_t{a[from + 1]} << 32;
    shifted[i] = static_cast<std::uint32_t>((pair >> rest) & limb_mask);
  }
  a = shifted;
  return true;
}

Limbs fixed_truncate(const Limbs& a, int fraction_limbs) {
  const std::size_t drop = a.size() - (static_cast<std::size_t>(fraction_limbs) + 1);
  return Limbs(a.begin() + static_cast<std::ptrdiff_t>(drop), a.end());
}

bool fixed_to_double(const Limbs& a, double& out) {
  if (fixed_is_zero(a)) {
    out = 0.0;
    return true;
  }
  const int top = top_bit(a);
  // a = (integer) * 2^-fraction_bits; its leading bit is worth 2^exponent.
  const int fraction_bits = limb_bits * fraction_limbs_of(a);
  const int exponent = top - fraction_bits;
  if (exponent < -1000) return false;
  // The 53 bits from the leading one down (zeros below position 0), the
  // first bit after them, and whether any bit below that is set.
  std::uint64_t significand = 0;
  for (int p = top; p > top - 53; --p) significand = (significand << 1) | (bit_at(a, p) ? 1u : 0u);
  const bool half = bit_at(a, top - 53);
  const bool sticky = any_bit_below(a, top - 53);
  // A normal double (exponent in [-1000, 31]); rounding up may carry into
  // the exponent field, which is then the next binade's, as it should be.
  std::uint64_t bits = (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                       (significand & ((std::uint64_t{1} << 52) - 1));
  if (half && (sticky || (significand & 1u) != 0)) bits += 1;
  out = std::bit_cast<double>(bits);
  return true;
}
