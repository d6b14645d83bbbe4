/*
 * Combines rectangles and reads the kit's clock.
 */
#include "gui/toolkit/DrawingHelpers.h"

#include <algorithm>

#include "platform/gui/KitClock.h"

void unionRect(CRect& a, CRect b) {
  if (a.isEmpty()) {
    a = b;
    return;
  }
  if (b.isEmpty()) return;
  a = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
}

CRect operator&(CRect a, CRect b) {
  if (a.isEmpty() || b.isEmpty()) return kEmptyRect;
  // Rectangles 0 to 10 and 20 to 30 across give left 20 and right 10, so test the result with
  // isEmpty, not against kEmptyRect.
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

int64_t getTimeMillis() { return KitClock::nowMillis(); }
