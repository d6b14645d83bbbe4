#pragma once
// A command-line word read as a number, whole or not at all: no blanks, no '+', nothing after it.

#include <charconv>
#include <optional>
#include <string>

template <typename Number>
std::optional<Number> numberWord(const std::string& word) {
  Number value{};
  const char* end = word.data() + word.size();
  const auto [last, problem] = std::from_chars(word.data(), end, value);
  if (problem != std::errc() || last != end) return std::nullopt;
  return value;
}
