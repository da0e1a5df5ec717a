// Writes the table of MPFR's values that the Windows tests check the
// program's exp and sincos against (mpfr_values_file.h):
//   write_mpfr_values_file PATH
// Every argument the bank forms at the common rates, the domains' edges, the
// arguments outside them (NaN expected) and random arguments; for the
// accurate path alone, the hard arguments among them, the edges and a sample
// of the bank's arguments.
#include <cstdio>
#include <limits>

#include "exact_math_arguments.h"
#include "mpfr_values_file.h"
#include "mpfr_oracle.h"

namespace {

constexpr std::size_t random_count = 250000;
constexpr std::uint64_t seed = 20260613;
constexpr std::size_t accurate_sample_stride = 97;

template <typename Cases>
void append(Cases& to, const Cases& from) {
  to.x.insert(to.x.end(), from.x.begin(), from.x.end());
  if constexpr (requires { to.expected; }) {
    to.expected.insert(to.expected.end(), from.expected.begin(), from.expected.end());
  } else {
    to.sine.insert(to.sine.end(), from.sine.begin(), from.sine.end());
    to.cosine.insert(to.cosine.end(), from.cosine.begin(), from.cosine.end());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  const BankArguments bank = bank_arguments(common_sample_rates);
  MpfrValues table;
  ExpCases& hard_exp = table.accurate_exp;
  SincosCases& hard_sincos = table.accurate_sincos;
  ExpCases unused_exp;
  SincosCases unused_sincos;

  append(table.exp, mpfr_exp_cases(bank.exponents, hard_exp));
  append(table.sincos, mpfr_sincos_cases(bank.phases, hard_sincos));
  append(table.exp, mpfr_exp_cases(random_exponents(random_count, seed), hard_exp));
  append(table.sincos, mpfr_sincos_cases(random_phases(random_count, seed + 1), hard_sincos));
  const ExpCases edge_exp = mpfr_exp_cases(edge_exponents(), unused_exp);
  const SincosCases edge_sincos = mpfr_sincos_cases(edge_phases(), unused_sincos);
  append(table.exp, edge_exp);
  append(table.sincos, edge_sincos);
  append(hard_exp, edge_exp);
  append(hard_sincos, edge_sincos);
  append(hard_exp, mpfr_exp_cases(every_nth(bank.exponents, accurate_sample_stride), unused_exp));
  append(hard_sincos,
         mpfr_sincos_cases(every_nth(bank.phases, accurate_sample_stride), unused_sincos));

  constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> exponents = outside_exponents();
  const ExpCases outside_exp{exponents, std::vector<double>(exponents.size(), not_a_number)};
  const std::vector<double> phases = outside_phases();
  const std::vector<double> nans(phases.size(), not_a_number);
  const SincosCases outside_sincos{phases, nans, nans};
  for (ExpCases* cases : {&table.exp, &table.accurate_exp}) append(*cases, outside_exp);
  for (SincosCases* cases : {&table.sincos, &table.accurate_sincos}) append(*cases, outside_sincos);

  if (!write_mpfr_values_file(argv[1], table)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu exp and %zu sincos arguments; %zu and %zu for the accurate path\n", argv[1],
              table.exp.x.size(), table.sincos.x.size(), table.accurate_exp.x.size(),
              table.accurate_sincos.x.size());
  return 0;
}
