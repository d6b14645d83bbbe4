#pragma once
// Byte checks for text that arrives from outside (file names, file contents, command lines)
// before anything decodes it: JUCE's strings trust their UTF-8 and read past the end of a
// malformed sequence.

#include <string>
#include <string_view>

class Utf8Bytes {
 public:
  // Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
  // nothing above U+10FFFF.
  static bool isValid(std::string_view bytes);
  // The bytes with every byte outside printable ASCII written as \xNN, for messages.
  static std::string printable(std::string_view bytes);
  // Takes the last character of UTF-8 text away, all its bytes; nothing for an empty text.
  static void removeLastCharacter(std::string& text);
};
