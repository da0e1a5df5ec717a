// The one place that chooses the lane sums: the variants this build has and
// the processor runs, slowest first, listed once from what the system says
// the processor runs; the program takes the last. Builds without the x86
// code (see TONMIRA_X86_64) have only the portable one. The exact maths
// chooses its own variant alike (maths/exact_math_dispatch.cpp).
#include <vector>

#include "lane_sums.h"
#include "win32.h"

namespace {

std::vector<LaneSumsVariant> list_lane_sums_variants() {
  std::vector<LaneSumsVariant> variants{{"portable", sum_lanes_portable}};
#if defined(TONMIRA_X86_64)
  if (IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) != FALSE) {
    variants.push_back({"avx", sum_lanes_avx});
  }
  if (IsProcessorFeaturePresent(PF_AVX512F_INSTRUCTIONS_AVAILABLE) != FALSE) {
    variants.push_back({"avx512", sum_lanes_avx512});
  }
#endif
  return variants;
}

}  // namespace

const std::vector<LaneSumsVariant>& lane_sums_variants_here() {
  static const std::vector<LaneSumsVariant> variants = list_lane_sums_variants();
  return variants;
}

LaneSumsVariant fastest_lane_sums() { return lane_sums_variants_here().back(); }
