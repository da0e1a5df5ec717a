#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "processor_fma.h"
#include "test_support.h"
#include "win32.h"

namespace {

// Whether the program must see the x86 feature /proc/cpuinfo names
// `linux_flag`, as far as this test can know. Linux lists a flag only where
// programs can use it (it hides AVX and AVX-512 when the system does not
// save their registers), as Windows reports features. A build without the
// x86 code must say "no" whatever the file lists. Where the file does not
// describe the processor the test runs on (under an emulator it describes
// the host), the test says so and expects only what holds everywhere.
struct Expectation {
  bool known;
  bool present;
};

void note_once(const char* text) {
  static bool said = false;
  if (!said) std::cout << "note: " << text << "\n";
  said = true;
}

Expectation expected_for(const std::string& linux_flag) {
  // Every x86-64 processor has SSE2: an x86 flags line lists it.
  const bool file_describes_x86 = linux_lists_cpu_flag("sse2");
#if defined(TONMIRA_X86_64)
  if (!file_describes_x86) {
    note_once(
        "/proc/cpuinfo lists no x86 flags for this x86-64 build (an emulator on another "
        "processor?): the features cannot be compared with it");
    return {false, false};
  }
  return {true, linux_lists_cpu_flag(linux_flag)};
#else
  if (file_describes_x86) {
    note_once(
        "/proc/cpuinfo lists x86 flags for this build without the x86 code: it describes "
        "the host of an emulator, not the processor the test runs on; checked that every x86 "
        "feature is absent whatever it lists");
  }
  static_cast<void>(linux_flag);
  return {true, false};
#endif
}

TEST(ProcessorFeature, PresentExactlyWhereTheSystemLetsProgramsUseIt) {
  struct Case {
    DWORD feature;
    const char* linux_flag;
  };
  const Case cases[] = {{PF_AVX_INSTRUCTIONS_AVAILABLE, "avx"},
                        {PF_AVX2_INSTRUCTIONS_AVAILABLE, "avx2"},
                        {PF_AVX512F_INSTRUCTIONS_AVAILABLE, "avx512f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linux_flag);
    const Expectation expected = expected_for(c.linux_flag);
    if (expected.known) {
      EXPECT_EQ(IsProcessorFeaturePresent(c.feature) != FALSE, expected.present);
    }
  }
  // Everywhere: AVX2 only with AVX, which the system must save for both.
  if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) {
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE));
  }
}

TEST(ProcessorFeature, FusedMultiplyAddAsTheProcessorSays) {
  const Expectation expected = expected_for("fma");
  if (expected.known) {
    EXPECT_EQ(processor_has_fma(), expected.present);
  }
}

}  // namespace
