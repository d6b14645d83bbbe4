/*
 * Resolves a button's row size as the record is built: a 20 × 40 strip with both sizes negative
 * gives 20 × 20 rows, while without a strip a negative size stays negative.
 */
#include "gui/toolkit/AButtonStyle.h"

#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"

AButtonStyle::AButtonStyle(CBitmap* strip, int rowWidth, int rowHeight, CBitmap* shadow, CBitmap* disabled)
    : bitmap(strip),
      overlay(shadow),
      disabledBitmap(disabled),
      width(rowWidth < 0 && strip != nullptr ? strip->getWidth() : rowWidth),
      height(rowHeight < 0 && strip != nullptr ? strip->getHeight() / 2 : rowHeight) {
  keyGreen(bitmap);
  keyGreen(overlay);
}
