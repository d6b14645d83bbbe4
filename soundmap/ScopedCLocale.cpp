#include "soundmap/ScopedCLocale.h"

namespace {

// Made once and kept for the life of the process, as every thread may use it.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

ScopedCLocale::ScopedCLocale() : previous_(uselocale(cLocale())) {}

ScopedCLocale::~ScopedCLocale() { uselocale(previous_); }
