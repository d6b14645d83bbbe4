/*
 * Cuts a text to fit a host's buffer.
 */
#include "platform/vst/HostText.h"

#include <algorithm>
#include <cstring>

void copyHostText(char* destination, std::string_view text, std::size_t maxLength) {
  if (destination == nullptr) return;
  const std::size_t length = std::min(text.size(), maxLength);
  std::memcpy(destination, text.data(), length);
  // Ten characters with maxLength 8: the zero lands at index 8.
  destination[length] = '\0';
}
