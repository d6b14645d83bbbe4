/*
 * Keeps the integers of menu entries in an array parallel to the entry list.
 */
#include "gui/toolkit/AOptionMenu.h"

namespace {
constexpr int kNoValue = -1;
}  // namespace

AOptionMenu::AOptionMenu(const CRect& size, long tag, CControlListener* listener) : COptionMenu(size, listener, tag) {
  values_.fill(kNoValue);
}

bool AOptionMenu::addParamEntry(const char* text, int value) {
  addEntry(text);
  // The new entry is last, so its index is one less than the count.
  const long index = getNbEntries() - 1;
  if (index < 0 || index >= kValueCount) return false;
  values_[static_cast<size_t>(index)] = value;
  return true;
}

int AOptionMenu::getParameter(int index) const {
  return index >= 0 && index < kValueCount ? values_[static_cast<size_t>(index)] : kNoValue;
}
