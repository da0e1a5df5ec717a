// Checks the program's exp and sincos against expected values, bit for bit:
// the scalar functions, every variant of the lanes this processor runs, and,
// where asked, the accurate path alone. Mismatches are counted per function
// and variant across calls and reported once, with the first few arguments.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Arguments and the values expected there.
struct ExpCases {
  std::vector<double> x, expected;
};
struct SincosCases {
  std::vector<double> x, sine, cosine;
};

class ExactMathCheck {
 public:
  // NaN expected means any NaN. Also checks the fast path alone on the lanes
  // its rounding test decides, and adds those it leaves to the accurate path
  // to `undecided`.
  void exp(const ExpCases& cases, ExpCases& undecided);
  void sincos(const SincosCases& cases, SincosCases& undecided);
  void accurate_exp(const ExpCases& cases);
  void accurate_sincos(const SincosCases& cases);

  // A GoogleTest failure for each function and variant that gave other bits;
  // `what` names the arguments.
  void expect_no_mismatch(const std::string& what) const;
  // Every variant's name and how many values it was compared on.
  std::string summary() const;

 private:
  struct Tally {
    std::int64_t compared = 0;
    std::int64_t mismatched = 0;
    std::string examples;
  };
  void compare(const std::string& function, const std::vector<double>& x,
               const std::vector<double>& got, const std::vector<double>& expected);
  std::map<std::string, Tally> tallies_;
};
