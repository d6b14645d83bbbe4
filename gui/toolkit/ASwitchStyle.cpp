/*
 * Stores a switch's look and works out whether its strip has a disabled frame: 3 positions of
 * height 20 need a strip taller than 60.
 */
#include "gui/toolkit/ASwitchStyle.h"

#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"

ASwitchStyle::ASwitchStyle(CBitmap* strip, int widgetWidth, int frameHeight, int positionCount, bool keyed,
                           CBitmap* shadow)
    : filmStrip(strip),
      overlay(shadow),
      width(widgetWidth),
      height(frameHeight),
      positions(positionCount),
      transparent(keyed),
      hasDisabledFrame(strip != nullptr && strip->getHeight() > positionCount * frameHeight) {
  keyGreen(filmStrip);
  keyGreen(overlay);
}
