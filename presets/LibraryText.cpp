/*
 * Builds the paths, count texts and bounded name copies that the preset library works with.
 */
#include "presets/LibraryText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "presets/CCPFileIO.h"

namespace {
constexpr std::size_t kCountDigits = 2;
constexpr std::size_t kCountTextSize = 16;
}  // namespace

std::string LibraryText::join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += CCPFileIO::PATH_SEPARATOR;
  path += name;
  return path;
}

std::string LibraryText::countText(int count) {
  char digits[kCountTextSize];
  // Sixteen characters hold any 32-bit int with its sign, so the conversion can't run out of room.
  const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  std::string text(digits, end);
  // 7 becomes "07"; 123 stays as it is, and -5 already has two characters.
  if (text.size() < kCountDigits) text.insert(0, kCountDigits - text.size(), '0');
  return text;
}

void LibraryText::copyName(char* destination, std::size_t size, std::string_view source) {
  // size must be at least 1: with 0, size - 1 would wrap round.
  const std::size_t length = std::min(source.size(), size - 1);
  if (length > 0) std::memcpy(destination, source.data(), length);
  destination[length] = '\0';
}

void LibraryText::copyName(char* destination, std::size_t size, const char* source) {
  // strnlen reads at most size - 1 bytes, so a long source isn't scanned to its end.
  copyName(destination, size, std::string_view(source, strnlen(source, size - 1)));
}
