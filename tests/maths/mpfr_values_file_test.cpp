// The program's exp and sincos against a table of MPFR's values written on
// Linux (write_mpfr_values_file): what shows that a build without MPFR, the
// Windows one under Wine, computes the same bits. The table's path comes
// from TONMIRA_MPFR_VALUES_FILE (scripts/test-windows.sh writes the table
// and sets it); without it the check is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

#include "mpfr_values_file.h"
#include "test_support.h"

namespace {

TEST(MpfrValuesFile, EveryValueMatchesMpfr) {
  const char* path = std::getenv("TONMIRA_MPFR_VALUES_FILE");
  if (path == nullptr || *path == '\0') {
    GTEST_SKIP() << "needs TONMIRA_MPFR_VALUES_FILE, a table of MPFR's values written by "
                    "tests/maths/write_mpfr_values_file on Linux (scripts/test-windows.sh sets it)";
  }
  std::string error;
  const std::optional<MpfrValues> table = read_mpfr_values_file(path, error);
  ASSERT_TRUE(table.has_value()) << error;
  // At least every argument of the bank at the common rates is there.
  EXPECT_GT(table->exp.x.size(), 500000u);
  EXPECT_GT(table->sincos.x.size(), 500000u);
  EXPECT_GT(table->accurate_exp.x.size(), 1000u);
  EXPECT_GT(table->accurate_sincos.x.size(), 1000u);
  ExactMathCheck check;
  ExpCases undecided_exp;
  SincosCases undecided_sincos;
  check.exp(table->exp, undecided_exp);
  check.sincos(table->sincos, undecided_sincos);
  check.accurate_exp(table->accurate_exp);
  check.accurate_sincos(table->accurate_sincos);
  // What this build's fast path leaves undecided, through the accurate path alone.
  check.accurate_exp(undecided_exp);
  check.accurate_sincos(undecided_sincos);
  std::cout << check.summary();
  check.expect_no_mismatch(std::string("the table ") + path);
}

// The file format, on a small table: what is written is read back bit for
// bit, and a damaged file is an error, never a crash.
TEST(MpfrValuesFile, ReadsBackWhatWasWrittenAndRejectsDamagedFiles) {
  ScratchFolder folder;
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  MpfrValues written;
  written.exp = {{-0.0, -1.5, not_a_number}, {1.0, 0x1.c8f1p-3, not_a_number}};
  written.sincos = {{0.0, 3.0}, {0.0, 0x1.2p-3}, {1.0, -0x1.fap-1}};
  written.accurate_sincos = {{-0.0}, {-0.0}, {1.0}};
  ASSERT_TRUE(write_mpfr_values_file("table.bin", written));

  std::string error;
  const std::optional<MpfrValues> read = read_mpfr_values_file("table.bin", error);
  ASSERT_TRUE(read.has_value()) << error;
  const auto bits = [](const std::vector<double>& values) {
    std::vector<std::uint64_t> out(values.size());
    std::memcpy(out.data(), values.data(), values.size() * sizeof(double));
    return out;
  };
  EXPECT_EQ(bits(read->exp.x), bits(written.exp.x));
  EXPECT_EQ(bits(read->exp.expected), bits(written.exp.expected));
  EXPECT_EQ(bits(read->sincos.x), bits(written.sincos.x));
  EXPECT_EQ(bits(read->sincos.sine), bits(written.sincos.sine));
  EXPECT_EQ(bits(read->sincos.cosine), bits(written.sincos.cosine));
  EXPECT_TRUE(read->accurate_exp.x.empty());
  EXPECT_EQ(bits(read->accurate_sincos.cosine), bits(written.accurate_sincos.cosine));

  const std::uintmax_t size = std::filesystem::file_size("table.bin");
  for (const std::uintmax_t cut :
       {std::uintmax_t{0}, std::uintmax_t{7}, std::uintmax_t{40}, size - 8, size - 1}) {
    SCOPED_TRACE(cut);
    std::filesystem::resize_file("table.bin", cut);
    EXPECT_FALSE(read_mpfr_values_file("table.bin", error).has_value());
    ASSERT_TRUE(write_mpfr_values_file("table.bin", written));
  }
  {
    std::ofstream longer("table.bin", std::ios::binary | std::ios::app);
    longer.put('\0');
  }
  EXPECT_FALSE(read_mpfr_values_file("table.bin", error).has_value());
  EXPECT_FALSE(read_mpfr_values_file("missing.bin", error).has_value());
}

}  // namespace
