#include "desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// Larger than any screen X can describe needs (its sides are 16-bit), small
// enough that a side times the scale stays far inside 64 bits.
constexpr int max_scale = 1 << 16;

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The value of the last "Xft.dpi:" line, blanks around the name, the colon
// and the value allowed, as the resource manager reads them.
std::optional<std::string_view> xft_dpi_value(std::string_view resources) {
  constexpr std::string_view name = "Xft.dpi";
  std::optional<std::string_view> value;
  while (!resources.empty()) {
    const std::size_t end = std::min(resources.find('\n'), resources.size());
    std::string_view line = trimmed(resources.substr(0, end));
    resources.remove_prefix(std::min(end + 1, resources.size()));
    if (!line.starts_with(name)) continue;
    line = trimmed(line.substr(name.size()));
    if (line.starts_with(':')) value = trimmed(line.substr(1));
  }
  return value;
}

std::optional<int> scale_of_dpi(std::string_view text) {
  double dpi = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
  if (error != std::errc{} || end != text.data() + text.size() || std::isnan(dpi)) {
    return std::nullopt;
  }
  // Compared before converting: a huge value (or infinity) must not reach an int.
  const double scale = std::floor(dpi / 96.0 + 0.5);
  if (scale < 1.0) return std::nullopt;
  return static_cast<int>(std::min(scale, double{max_scale}));
}

std::optional<int> whole_scale(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return max_scale;  // digits only: just large
  if (value == 0) return std::nullopt;
  return static_cast<int>(std::min<unsigned long long>(value, max_scale));
}

}  // namespace

int desktop_scale(const char* resources, const char* gdk_scale) {
  if (gdk_scale != nullptr) {
    if (const std::optional<int> scale = whole_scale(gdk_scale)) return *scale;
  }
  if (resources == nullptr) return 1;
  const std::optional<std::string_view> dpi = xft_dpi_value(resources);
  return dpi ? scale_of_dpi(*dpi).value_or(1) : 1;
}

int fitted_scale(int scale, int window_width, int window_height, int screen_width,
                 int screen_height) {
  const int fits_across = window_width > 0 ? screen_width / window_width : scale;
  const int fits_down = window_height > 0 ? screen_height / window_height : scale;
  return std::max(1, std::min({scale, fits_across, fits_down}));
}
