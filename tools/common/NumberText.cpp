/*
 * The readers share one template that accepts a text only when the conversion consumes it to the
 * end; the floating-point ones then drop infinities and NaN, which std::from_chars would let
 * through.
 */
#include "tools/common/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

template <typename T>
std::optional<T> Whole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> NumberText::Integer(std::string_view text) { return Whole<int64_t>(text); }

std::optional<double> NumberText::Real(std::string_view text) {
  const std::optional<double> value = Whole<double>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<float> NumberText::Float(std::string_view text) {
  const std::optional<double> value = Real(text);
  // 1e39 is a finite double but too large for a float, so it is refused here.
  if (!value || !std::isfinite(static_cast<float>(*value))) return std::nullopt;
  return static_cast<float>(*value);
}

std::string NumberText::Show(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
