#pragma once
// The small texts of the preset library: paths inside the data folder, the numbered folder names
// of banks, sub-banks and presets, the counts of the record files, and names copied into the
// fixed buffers of the library's callers.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

class LibraryText {
 public:
  // "folder/name".
  static std::string join(std::string_view folder, std::string_view name);
  // A numbered folder name: "B3" for prefix "B" and number 3.
  template <std::integral Number>
  static std::string numbered(std::string_view prefix, Number number) {
    return std::string(prefix) + std::to_string(number);
  }
  // A count as the record files hold it: decimal, at least two digits ("07", "12", "123").
  static std::string countText(int count);
  // As much of `source` as `size` bytes hold with the terminator; a C string source ends at its
  // terminator.
  static void copyName(char* destination, std::size_t size, std::string_view source);
  static void copyName(char* destination, std::size_t size, const char* source);
};
