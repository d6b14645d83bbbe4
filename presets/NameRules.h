#pragma once
// What the library accepts as a record name and as a path inside the data folder. Names are read
// back from their files as single tokens, so only names that survive that round trip are taken;
// paths come from files and callers, so none may leave the data folder.

#include <cstddef>
#include <string_view>

class NameRules {
 public:
  static constexpr unsigned char kFirstTokenByte = 33;   // '!'
  static constexpr unsigned char kLastTokenByte = 122;   // 'z'
  static constexpr std::size_t kMaxNameLength = 127;
  // Joins the names of a programme's path (bank/sub-bank/preset), so no name may hold it.
  static constexpr char kPathSeparator = '/';

  static bool isTokenByte(unsigned char byte) {
    return byte >= kFirstTokenByte && byte <= kLastTokenByte;
  }
  // One to 127 bytes, every one of them a token byte, none of them the path separator.
  static bool isValidName(std::string_view name);
  // Every byte a token byte (any length, empty allowed): a text that scans back as itself.
  static bool isToken(std::string_view text);
  // A relative path whose components are neither empty, "." nor "..".
  static bool isSafeRelativePath(std::string_view path);
  // One path component: not empty, no separator, not "." or "..", no zero byte, valid UTF-8.
  static bool isSingleComponent(std::string_view name);
};
