/*
 * Bounds and copies both token texts through one shared check.
 */
#include "presets/CParam.h"

#include <cstring>

int CParam::assign(std::string& field, const char* text) {
  if (text == nullptr || std::strlen(text) > kMaxLength) return -1;
  field = text;
  return 0;
}
