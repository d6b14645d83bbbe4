/*
 * Fills a knob's style record, puts the drag centre in the middle of the frame and keys the
 * bitmaps' green.
 */
#include "gui/toolkit/AKnobStyle.h"

#include "gui/toolkit/WidgetHelpers.h"

AKnobStyle::AKnobStyle(CBitmap* strip, int width, int height, int count, bool keyed, CBitmap* shadow)
    : filmStrip(strip),
      overlay(shadow),
      frameWidth(width),
      frameHeight(height),
      frameCount(count),
      transparent(keyed),
      centerX(width / 2),
      centerY(height / 2) {
  if (transparent) keyGreen(filmStrip);
  keyGreen(overlay);
}
