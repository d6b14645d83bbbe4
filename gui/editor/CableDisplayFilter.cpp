/*
 * Decides whether a cable is hidden: solo is tested first, then all, and only then the colour mask
 * by flavour.
 */
#include "gui/editor/CableDisplayFilter.h"

#include "gui/editor/Cable.h"

namespace {
constexpr int kFirstFlavour = 1;
constexpr int kLastFlavour = 5;
}  // namespace

bool CableDisplayFilter::isFiltered(const Cable* cable) const {
  if (solo_) return cable != selected_;
  if (all_) return false;
  const int flavour = cable->getFlavor();
  // Also keeps the shift below from being negative for flavour 0.
  if (flavour < kFirstFlavour || flavour > kLastFlavour) return true;
  return (colourMask_ & (1u << (flavour - kFirstFlavour))) != 0;
}
