/*
 * Checks names and relative paths byte by byte, without touching the disk.
 */
#include "presets/NameRules.h"

#include <algorithm>

#include "platform/os/Utf8Bytes.h"

bool NameRules::isToken(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return isTokenByte(static_cast<unsigned char>(c)); });
}

bool NameRules::isValidName(std::string_view name) {
  // The separator needs its own test because '/' is 47, inside the token range 33 to 122.
  return !name.empty() && name.size() <= kMaxNameLength && isToken(name) &&
         name.find(kPathSeparator) == std::string_view::npos;
}

bool NameRules::isSingleComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         Utf8Bytes::isValid(name);
}

bool NameRules::isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::size_t start = 0;
  // The <= lets a trailing slash be caught: for "a/" the second pass starts at 2, the size, and
  // finds an empty component. For "a/b" start ends at 4, past the size of 3.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (!isSingleComponent(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}
