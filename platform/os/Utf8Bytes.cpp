/*
 * Checks, escapes and shortens text byte by byte, without a decoder or any shared state. The
 * validity check rebuilds each code point from its bytes, while the other two functions also
 * accept malformed input.
 */
#include "platform/os/Utf8Bytes.h"

#include <cstdint>
#include <cstdio>

namespace {
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

bool Utf8Bytes::isValid(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    uint32_t code = 0;
    uint32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1Fu, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0Fu, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07u, lowest = 0x10000;
    } else {
      return false;
    }
    // Keeps the loop below inside the view when the text ends in the middle of a sequence.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (!isContinuation(next)) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string Utf8Bytes::printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstPrintable && byte <= kLastPrintable && byte != '\\') {
      text.push_back(c);
    } else {
      // Room for a backslash, x, two digits and the terminator. The backslash itself becomes \x5c,
      // so an escape in the result cannot be mistaken for original text.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

void Utf8Bytes::removeLastCharacter(std::string& text) {
  while (!text.empty() && isContinuation(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (!text.empty()) text.pop_back();
}
