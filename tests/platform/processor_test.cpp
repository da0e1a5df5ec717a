#include <gtest/gtest.h>

#include "processor_fma.h"
#include "test_support.h"
#include "win32.h"

namespace {

// Linux lists a flag only where programs can use it (it hides AVX and
// AVX-512 when the system does not save their registers), as Windows
// reports features.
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
    EXPECT_EQ(IsProcessorFeaturePresent(c.feature) != FALSE, linux_lists_cpu_flag(c.linux_flag));
  }
}

TEST(ProcessorFeature, FusedMultiplyAddAsTheProcessorSays) {
  EXPECT_EQ(processor_has_fma(), linux_lists_cpu_flag("fma"));
}

}  // namespace
