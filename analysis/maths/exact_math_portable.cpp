// The fast path in plain C++, one lane at a time: the form for every target,
// and the one exact_exp and exact_sincos use. Products' errors by Dekker's
// split (the build fuses no multiply-add).
#include <cmath>

#include "exact_math_kernel.h"
#include "exact_math_variants.h"

namespace {

// One lane's comparison result; the &, | and ~ below give the kernel the same mask operations the
// vector forms have, so one template serves both.
struct ScalarMask {
  bool m;
};

ScalarMask operator&(ScalarMask a, ScalarMask b) { return {a.m && b.m}; }
ScalarMask operator|(ScalarMask a, ScalarMask b) { return {a.m || b.m}; }
ScalarMask operator~(ScalarMask a) { return {!a.m}; }

// The kernel's number type with width 1: each operation is the plain double operation on v, so
// every lane is worked out alone.
struct Scalar {
  static constexpr int width = 1;
  using Mask = ScalarMask;
  double v;
  Scalar() = default;
  constexpr explicit Scalar(double value) : v(value) {}
};

Scalar operator+(Scalar a, Scalar b) { return Scalar(a.v + b.v); }
Scalar operator-(Scalar a, Scalar b) { return Scalar(a.v - b.v); }
Scalar operator*(Scalar a, Scalar b) { return Scalar(a.v * b.v); }
ScalarMask ge(Scalar a, Scalar b) { return {a.v >= b.v}; }
ScalarMask le(Scalar a, Scalar b) { return {a.v <= b.v}; }
ScalarMask lt(Scalar a, Scalar b) { return {a.v < b.v}; }
ScalarMask eq(Scalar a, Scalar b) { return {a.v == b.v}; }
// Returns a where the mask holds and b elsewhere, as the vector forms' bitwise blend does for each
// lane.
Scalar select(ScalarMask m, Scalar a, Scalar b) { return m.m ? a : b; }
Scalar abs(Scalar a) { return Scalar(std::fabs(a.v)); }
// Bit 0 is set only when the lane's mask holds, the one-lane form of a movemask.
unsigned mask_bits(ScalarMask m) { return m.m ? 1u : 0u; }
// The first argument only picks this overload by its type; its value is never read.
Scalar load(Scalar, const double* p) { return Scalar(*p); }
void store(double* p, Scalar a) { *p = a.v; }
// The split halves of each factor let split_product_error find a product's rounding error without
// a fused multiply-add.
SplitFactor<Scalar> factor(Scalar a) { return split_factor(a); }
Scalar product_error(const SplitFactor<Scalar>& a, const SplitFactor<Scalar>& b, Scalar p) {
  return split_product_error(a, b, p);
}
// The table lookups take the shifted argument's double and fill each output's double directly.
void exp_table_at(Scalar shifted, Scalar& t_hi, Scalar& t_lo, Scalar& scale) {
  exp_table_entry(shifted.v, t_hi.v, t_lo.v, scale.v);
}
void sincos_table_at(Scalar shifted, Scalar& s_hi, Scalar& s_lo, Scalar& c_hi, Scalar& c_lo) {
  sincos_table_entry(shifted.v, s_hi.v, s_lo.v, c_hi.v, c_lo.v);
}

}  // namespace

void exp_lanes_portable(const double* x, double* result, int count) {
  exp_lanes<Scalar>(x, result, count);
}

void sincos_lanes_portable(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Scalar>(x, sine, cosine, count);
}

void exp_lanes_fast_only_portable(const double* x, double* result, bool* decided, int count) {
  exp_lanes_fast_only<Scalar>(x, result, decided, count);
}

void sincos_lanes_fast_only_portable(const double* x, double* sine, double* cosine, bool* decided,
                                     int count) {
  sincos_lanes_fast_only<Scalar>(x, sine, cosine, decided, count);
}

// A batch of one lane: x and result act as arrays of length 1.
double exact_exp(double x) {
  double result = 0;
  exp_lanes_portable(&x, &result, 1);
  return result;
}

void exact_sincos(double x, double& sine, double& cosine) {
  sincos_lanes_portable(&x, &sine, &cosine, 1);
}
