#include "presets/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Halfway between the largest float and the next power of two: from here up a double rounds to
// infinity as a float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

std::string_view withoutPlus(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

}  // namespace

float LeadingNumber::Float(std::string_view text) {
  text = withoutPlus(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range || !(std::fabs(value) < kFloatOverflow))
    return std::numeric_limits<float>::quiet_NaN();
  return error == std::errc() ? static_cast<float>(value) : 0.0f;
}

std::optional<int> LeadingNumber::Int(std::string_view text) {
  text = withoutPlus(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}
