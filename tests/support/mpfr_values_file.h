// A file of arguments and MPFR's values of exp, sin and cos there, written
// on Linux (write_mpfr_values_file) and read by the tests of a build that has
// no MPFR, such as the Windows one under Wine.
//
// Layout, little-endian: the 8 bytes "TMXMATH1"; four 64-bit counts (exp,
// sincos, accurate exp, accurate sincos cases); then per section its
// arguments, then its values (exp: expected; sincos: sines, then cosines),
// each an array of IEEE doubles.
#pragma once

#include <optional>
#include <string>

#include "exact_math_check.h"

struct MpfrValues {
  ExpCases exp;
  SincosCases sincos;
  // The arguments for the accurate path alone.
  ExpCases accurate_exp;
  SincosCases accurate_sincos;
};

bool write_mpfr_values_file(const std::string& path, const MpfrValues& table);

// The table, or nothing with `error` saying why (missing, short, too long,
// not a table, sections of unequal length).
std::optional<MpfrValues> read_mpfr_values_file(const std::string& path, std::string& error);
